/*
 * Reads a whole document by recursive descent over a string view and builds a tree of elements
 * with their attributes. Control goes from Document to Element, which reads a start tag and leaves
 * the inside to Content, which calls Element again for a child. The methods share one position in
 * the text, a count of nodes and one buffer for the attributes of the tag being read. The first
 * thing that does not fit throws an XmlFault; ParseXml turns it into an error text, and the caller
 * gets no partial tree.
 */
#include "Xml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <unordered_set>

#include "../platform/unicode.h"
#include "Utf8.h"

namespace {

// Deeper documents are refused rather than risking the stack.
constexpr int kMaxDepth = 200;
// Up to this many attributes an element's names are compared one by one.
constexpr size_t kFewAttributes = 16;

// The offset is the reader's position at the throw, so code that wants the error to point
// elsewhere moves the position first.
struct XmlFault {
    std::string message;
    size_t offset;
    bool beyondBound = false;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What an attribute value's plain run stops at: either quote, markup, a
// reference, and every control character (white space other than a space
// becomes one).
constexpr std::array<bool, 256> kSpecialInValue = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c) special[c] = true;
    // Both quotes are in the table whichever one opened the value: the run stops at the other kind
    // too, and AttributeValue then adds it as an ordinary character.
    special['"'] = special['\''] = special['<'] = special['&'] = true;
    return special;
}();

// Control characters other than white space are no XML character.
bool IsForbidden(char c) { return static_cast<unsigned char>(c) < 0x20 && !IsSpace(c); }

constexpr bool IsNameStart(char c) {
    // Plain char may be signed; without the cast a byte from 0x80 up could be negative and fail
    // the last comparison, and a Cyrillic name would be refused.
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

// By a table: names are most of what a document's markup holds.
constexpr std::array<bool, 256> kNameChar = [] {
    std::array<bool, 256> name{};
    for (int c = 0; c < 256; ++c)
        name[c] = IsNameStart(static_cast<char>(c)) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    return name;
}();

bool IsNameChar(char c) { return kNameChar[static_cast<unsigned char>(c)]; }

class Reader {
public:
    // The view is kept, not a copy, so the caller's text must outlive the reader.
    explicit Reader(std::string_view text) : text_(text) {}

    XmlElement Document() {
        // A byte order mark is stepped over, but offsets in errors still count its three bytes.
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
        // The white space tells the declaration from an instruction such as <?xml-stylesheet,
        // which is left to Misc.
        if (Next("<?xml") && pos_ + 5 < text_.size() && IsSpace(text_[pos_ + 5])) {
            size_t end = text_.find("?>", pos_);
            if (end == std::string_view::npos) Fail("unterminated XML declaration");
            CheckCharacters(pos_, end);
            pos_ = end + 2;
        }
        Misc(true);
        if (AtEnd() || Peek() != '<') Fail("no root element");
        XmlElement root = Element(0);
        // After the root a document type is left standing by Misc, and the check below refuses it.
        Misc(false);
        if (!AtEnd()) Fail("content after the root element");
        return root;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return text_[pos_]; }
    // substr throws when the position is past the end, so the position may reach the text's size
    // but must not pass it.
    bool Next(std::string_view s) const { return text_.substr(pos_).starts_with(s); }

    [[noreturn]] void Fail(const std::string& message) const { throw XmlFault{message, pos_}; }

    void Expect(std::string_view s) {
        if (!Next(s)) Fail("expected \"" + std::string(s) + "\"");
        pos_ += s.size();
    }

    // A stretch read past without looking at it, checked for characters XML forbids.
    void CheckCharacters(size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (IsForbidden(text_[i])) {
                // Moved first, so that the error's offset is that of the character itself.
                pos_ = i;
                Fail("a control character");
            }
        }
    }

    void SkipSpaces() {
        while (!AtEnd() && IsSpace(Peek())) ++pos_;
    }

    std::string Name() { return std::string(NameInText()); }

    // Gives a view into the text; Element compares attribute names through it before it makes
    // strings of them.
    std::string_view NameInText() {
        if (AtEnd() || !IsNameStart(Peek())) Fail("expected a name");
        size_t start = pos_;
        while (!AtEnd() && IsNameChar(Peek())) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // Comments, processing instructions and white space outside the root; before
    // it also a document type declaration.
    void Misc(bool beforeRoot) {
        for (;;) {
            SkipSpaces();
            if (Next("<!--")) {
                Comment();
            } else if (Next("<?")) {
                ProcessingInstruction();
            } else if (beforeRoot && Next("<!DOCTYPE")) {
                DocumentType();
                // One declaration at most: a second is left where it stands, and Element then
                // fails on its "!" as no name.
                beforeRoot = false;
            } else {
                return;
            }
        }
    }

    void Comment() {
        pos_ += 4;
        // XML allows no "--" inside a comment, so the first one found has to begin "-->";
        // "<!--a--b-->" fails in Expect.
        size_t end = text_.find("--", pos_);
        if (end == std::string_view::npos) Fail("unterminated comment");
        CheckCharacters(pos_, end);
        pos_ = end;
        Expect("-->");
    }

    void ProcessingInstruction() {
        pos_ += 2;
        std::string target = Name();
        // The | 0x20 folds ASCII capitals to small letters, so "XML" and "Xml" are refused like
        // "xml".
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l')
            Fail("an XML declaration out of place");
        size_t end = text_.find("?>", pos_);
        if (end == std::string_view::npos) Fail("unterminated processing instruction");
        // A target may stand alone, as in "<?a?>"; anything after it must be set off by white
        // space.
        if (end != pos_ && !IsSpace(Peek())) Fail("expected white space after the target");
        CheckCharacters(pos_, end);
        pos_ = end + 2;
    }

    // A name and an external identifier at most. One with declarations of its
    // own is refused: the entities it could declare are not known here.
    void DocumentType() {
        pos_ += 9;
        if (AtEnd() || !IsSpace(Peek())) Fail("expected white space");
        SkipSpaces();
        Name();
        SkipSpaces();
        // The keyword tells how many literals follow: one for SYSTEM, two for PUBLIC. Both words
        // are six letters long, hence the single step below.
        int literals = Next("SYSTEM") ? 1 : Next("PUBLIC") ? 2 : 0;
        if (literals) pos_ += 6;
        for (int i = 0; i < literals; ++i) {
            SkipSpaces();
            if (AtEnd() || (Peek() != '"' && Peek() != '\'')) Fail("expected a quoted literal");
            // Looks for the same quote that opened the literal, so the other kind may stand
            // inside.
            size_t end = text_.find(Peek(), pos_ + 1);
            if (end == std::string_view::npos) Fail("unterminated literal");
            CheckCharacters(pos_ + 1, end);
            pos_ = end + 1;
        }
        SkipSpaces();
        if (!AtEnd() && Peek() == '[') Fail("a document type with declarations of its own");
        Expect(">");
    }

    void Reference(std::string& out) {
        ++pos_;  // '&'
        size_t end = text_.find(';', pos_);
        // At most ten bytes may lie between "&" and ";", which leaves room for "#x10FFFF" with its
        // eight.
        if (end == std::string_view::npos || end - pos_ > 10) Fail("unterminated reference");
        std::string_view name = text_.substr(pos_, end - pos_);
        // For a "#" form the size test keeps the digits from being empty, as CharacterReference
        // looks at the first one at once; "&#;" ends as an unknown entity.
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.size() > 1 && name[0] == '#') CharacterReference(name.substr(1), out);
        else Fail("unknown entity &" + std::string(name) + ";");
        pos_ = end + 1;
    }

    void CharacterReference(std::string_view digits, std::string& out) {
        int base = 10;
        if (digits[0] == 'x') {
            base = 16;
            digits.remove_prefix(1);
        }
        if (digits.empty()) Fail("empty character reference");
        uint32_t code = 0;
        for (char c : digits) {
            int digit = c >= '0' && c <= '9'             ? c - '0'
                        : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                             : -1;
            if (digit < 0) Fail("bad character reference");
            // Checked after each digit, so the code is at most 0x10FFFF before it is multiplied
            // again, and 0x10FFFF * 16 + 15 is far below what 32 bits hold.
            code = code * base + digit;
            if (code > 0x10FFFF) Fail("character reference out of range");
        }
        // Surrogates are among the codes left out, and the loop has already checked the upper end,
        // so AppendUtf8 gets only codes it can encode.
        bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                       (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                       code >= 0x10000;
        if (!allowed) Fail("character reference to a character XML forbids");
        AppendUtf8(out, code);
    }

    std::string AttributeValue() {
        if (AtEnd() || (Peek() != '"' && Peek() != '\'')) Fail("expected a quoted value");
        char quote = text_[pos_++];
        std::string value;
        for (;;) {
            // The run of characters that stand for themselves, at once.
            size_t run = pos_;
            while (run < text_.size() && !kSpecialInValue[static_cast<unsigned char>(text_[run])])
                ++run;
            value.append(text_.substr(pos_, run - pos_));
            pos_ = run;
            if (AtEnd()) Fail("unterminated attribute value");
            char c = Peek();
            if (c == quote) break;
            if (c == '<') Fail("\"<\" in an attribute value");
            if (IsForbidden(c)) Fail("a control character");
            if (c == '&') {
                // What a reference gives skips the white space rule below: "&#10;" stays a line
                // feed, while a raw line feed becomes a space.
                Reference(value);
                continue;
            }
            // A line break, \r\n included, is one space; so is a tab.
            if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
            value += IsSpace(c) ? ' ' : c;
            ++pos_;
        }
        ++pos_;
        return value;
    }

    XmlElement Element(int depth) {
        // The root has depth 0, so 200 levels are read and the 201st is refused.
        if (depth >= kMaxDepth) Fail("elements nested too deep");
        Expect("<");
        XmlElement element;
        Count();
        element.name = Name();
        // One buffer serves the elements at every depth. That works because TakeAttributes moves
        // its contents out before Content reads a child.
        attributes_.clear();
        // Past a few attributes their names are looked up in a set, so that
        // an element with many of them costs no more than their length.
        std::array<std::string_view, kFewAttributes> few;
        std::unordered_set<std::string_view> nameSet;
        for (;;) {
            // Noted before the spaces are skipped, since white space is required only when another
            // attribute follows: b="1"c="2" is refused, b="1"/> is not.
            bool spaced = !AtEnd() && IsSpace(Peek());
            SkipSpaces();
            if (AtEnd()) Fail("unterminated start tag");
            if (Next("/>")) {
                pos_ += 2;
                TakeAttributes(element);
                return element;
            }
            if (Peek() == '>') break;
            if (!spaced) Fail("expected white space before an attribute");
            std::string_view name = NameInText();
            size_t count = attributes_.size();
            bool seen = false;
            if (count < kFewAttributes) {
                for (size_t i = 0; i < count; ++i) seen = seen || few[i] == name;
                few[count] = name;
            } else {
                // Reached first at the 17th attribute: the sixteen names gathered so far go in,
                // then insert itself tells whether the new one is there. The views point into the
                // text, so they stay good while attributes_ grows.
                if (nameSet.empty()) nameSet.insert(few.begin(), few.end());
                seen = !nameSet.insert(name).second;
            }
            if (seen) Fail("attribute " + std::string(name) + " given twice");
            Count();
            SkipSpaces();
            Expect("=");
            SkipSpaces();
            attributes_.push_back({std::string(name), AttributeValue()});
        }
        ++pos_;
        TakeAttributes(element);
        Content(element, depth);
        Expect("</");
        // Kept so that a mismatch is reported at the start of the end tag's name, not behind it.
        size_t at = pos_;
        if (Name() != element.name) {
            pos_ = at;
            Fail("end tag does not match <" + element.name + ">");
        }
        SkipSpaces();
        Expect(">");
        return element;
    }

    void Content(XmlElement& element, int depth) {
        // Reference needs somewhere to write: in content it is checked like any other, and its
        // character is dropped.
        std::string ignored;
        for (;;) {
            if (AtEnd()) Fail("unterminated element <" + element.name + ">");
            // The end tag is left for Element, which has the name to compare.
            if (Next("</")) return;
            // The longer openings are tried before the plain "<", which would take them for a
            // child element and fail on the name.
            if (Next("<!--")) {
                Comment();
            } else if (Next("<![CDATA[")) {
                size_t end = text_.find("]]>", pos_);
                if (end == std::string_view::npos) Fail("unterminated CDATA section");
                CheckCharacters(pos_, end);
                pos_ = end + 3;
            } else if (Next("<?")) {
                ProcessingInstruction();
            } else if (Peek() == '<') {
                element.children.push_back(Element(depth + 1));
            } else if (Peek() == '&') {
                ignored.clear();
                Reference(ignored);
            } else {
                // Character data, up to the next markup or reference, is not kept.
                size_t end = std::min(text_.find_first_of("<&", pos_), text_.size());
                CheckCharacters(pos_, end);
                pos_ = end;
            }
        }
    }

    // The start tag's attributes, gathered where there is room for them
    // already, into a vector of their own size.
    void TakeAttributes(XmlElement& element) {
        element.attributes.assign(std::make_move_iterator(attributes_.begin()),
                                  std::make_move_iterator(attributes_.end()));
    }

    void Count() {
        // Throws by itself because Fail cannot set beyondBound. 16384 nodes pass; the next one is
        // refused before it is stored.
        if (++nodes_ > kXmlNodeBound)
            throw XmlFault{"more than " + std::to_string(kXmlNodeBound) + " elements and attributes",
                           pos_, true};
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t nodes_ = 0;
    std::vector<XmlAttribute> attributes_;  // of the start tag being read
};

}  // namespace

const std::string* XmlElement::Attribute(std::string_view attributeName) const {
    // The first match is the only one in a tree from ParseXml, since Element refuses a name given
    // twice.
    for (const XmlAttribute& attribute : attributes)
        if (attribute.name == attributeName) return &attribute.value;
    return nullptr;
}

XmlDocument ParseXml(std::string_view text) {
    XmlDocument document;
    try {
        document.root = Reader(text).Document();
        // Set only once the root is in place; after a fault the root stays empty.
        document.wellFormed = true;
    } catch (const XmlFault& fault) {
        document.error = fault.message + " at byte " + std::to_string(fault.offset);
        document.beyondBound = fault.beyondBound;
    }
    return document;
}
