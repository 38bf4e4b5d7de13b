// A test program's main that tells CTest of a skipped test: CTest sees only the
// exit code, SKIP_RETURN_CODE of the test's properties.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int failed = RUN_ALL_TESTS();
    if (failed == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
    return failed;
}
