"""What the tests that run vestrel-host share: paths as the tool sees them, and
an environment that keeps its registers in a folder of the test's own."""

import os


def program_path(path, windows):
    # Wine maps drive Z: to the Unix root.
    return "Z:" + path.replace("/", "\\") if windows else path


def profile_environment(profile, windows):
    env = dict(os.environ)
    if windows:
        # Wine takes the ANSI code page from the Unix locale: a Russian Windows.
        env.update(LC_ALL="ru_RU.UTF-8", VESTREL_TEST_APPDATA=program_path(profile, True))
    else:
        env.update(APPDATA=profile, HOME=profile, XDG_DATA_HOME=profile)
    return env


def junit_reader():
    """Debian's python3-junitparser, also for a Python of its own beside the system's."""
    try:
        import junitparser
    except ModuleNotFoundError:
        import sys
        sys.path.append("/usr/lib/python3/dist-packages")
        try:
            import junitparser
        except ModuleNotFoundError:
            raise AssertionError("junitparser is not installed "
                                 "(scripts/setup.sh installs python3-junitparser)") from None
    return junitparser
