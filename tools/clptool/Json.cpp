// Recursive-descent JSON parser with a depth limit, and the number and string formatting clptool prints.
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gw::clptool {
namespace {

// Reads JSON text into a tree of Json values by recursive descent, and turns numbers and strings
// back into JSON text. ParseJson clears the target and hands it to a Parser, whose value looks at
// one character and picks the routine for that kind; arrays and objects call value again for their
// contents, one level deeper. The routines share one cursor and one error text: a failing routine
// sets the text and returns false, its callers return at once, and document joins the text to the
// cursor position. The two writers at the end use none of this state.
constexpr int kMaxDepth = 64;

class Parser {
public:
    explicit Parser(const std::string& s) : s_(s) {}

    bool document(Json& out, std::string& reason) {
        if (!value(out, 0)) {
            // The offset is where the cursor stopped, which can lie just past the offending byte,
            // since string steps over a character before judging it.
            reason = error_ + " at byte " + std::to_string(pos_);
            return false;
        }
        skipSpace();
        if (pos_ != s_.size()) {
            reason = "unexpected text after the document at byte " + std::to_string(pos_);
            return false;
        }
        return true;
    }

private:
    bool fail(const char* what) {
        error_ = what;
        return false;
    }

    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    // Near the end of the text compare sees fewer characters and simply mismatches. What follows
    // the word is not looked at here: in "truex" the x is refused later, as trailing text or as a
    // missing separator.
    bool literal(const char* word) {
        const std::string w(word);
        if (s_.compare(pos_, w.size(), w) != 0) return fail("unknown word");
        pos_ += w.size();
        return true;
    }

    bool value(Json& out, int depth) {
        // The document itself is depth 0 and a depth of 64 still passes, so 65 arrays can nest and
        // the value inside the innermost one is refused. This bounds the recursion, and with it
        // the stack, on hostile or broken input.
        if (depth > kMaxDepth) return fail("nesting too deep");
        skipSpace();
        if (pos_ >= s_.size()) return fail("unexpected end");
        const char c = s_[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.kind = Json::Kind::String;
            return string(out.text);
        }
        if (c == 't') {
            out.kind = Json::Kind::Bool;
            out.boolean = true;
            return literal("true");
        }
        if (c == 'f') {
            out.kind = Json::Kind::Bool;
            out.boolean = false;
            return literal("false");
        }
        if (c == 'n') {
            out.kind = Json::Kind::Null;
            return literal("null");
        }
        // Any other character lands here, so a stray letter is reported as a bad number.
        return number(out);
    }

    bool number(Json& out) {
        const std::size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        // Moves over a run of digits and tells whether there was at least one, which is what
        // refuses "-", "1." and "1e".
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (!digits()) return fail("bad number");
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) return fail("bad number");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("bad number");
        }
        out.kind = Json::Kind::Number;
        // Only the slice checked above reaches strtod, so its other spellings, such as hexadecimal
        // or "inf", cannot get in.
        out.number = std::strtod(s_.substr(start, pos_ - start).c_str(), nullptr);
        return true;
    }

    // The cursor must be on the opening quote, which both callers have checked; on success it ends
    // just after the closing one.
    bool string(std::string& out) {
        ++pos_;  // opening quote
        out.clear();
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would count as control characters, so UTF-8 text would be refused.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported as an unterminated
            // string.
            if (pos_ >= s_.size()) break;
            const char e = s_[pos_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    // The cursor never passes the end, so this unsigned subtraction cannot wrap.
                    if (s_.size() - pos_ < 4) return fail("bad escape");
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char h = s_[pos_++];
                        // Each digit moves the earlier ones up four bits: 0041 gives 0, 0, 4 and
                        // then 0x41, the letter A.
                        code <<= 4;
                        if (h >= '0' && h <= '9')
                            code |= static_cast<unsigned>(h - '0');
                        else if (h >= 'a' && h <= 'f')
                            code |= static_cast<unsigned>(h - 'a' + 10);
                        else if (h >= 'A' && h <= 'F')
                            code |= static_cast<unsigned>(h - 'A' + 10);
                        else
                            return fail("bad escape");
                    }
                    // File names and the like are plain ASCII; other code points keep their low byte.
                    out += static_cast<char>(code & 0xFF);
                    break;
                }
                default:
                    return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }

    bool array(Json& out, int depth) {
        ++pos_;
        out.kind = Json::Kind::Array;
        skipSpace();
        // The empty array needs its own test because the loop below starts by demanding a value.
        // For the same reason "[1,]" fails: after the comma, value meets the bracket.
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            Json item;
            if (!value(item, depth + 1)) return false;
            out.items.push_back(std::move(item));
            skipSpace();
            if (pos_ >= s_.size()) return fail("unexpected end");
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return fail("expected , or ]");
        }
    }

    bool object(Json& out, int depth) {
        ++pos_;
        out.kind = Json::Kind::Object;
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a field name");
            std::string name;
            if (!string(name)) return false;
            skipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') return fail("expected :");
            ++pos_;
            Json item;
            if (!value(item, depth + 1)) return false;
            // When a name occurs twice, the later value replaces the earlier one.
            out.fields[name] = std::move(item);
            skipSpace();
            if (pos_ >= s_.size()) return fail("unexpected end");
            if (s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (s_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return fail("expected , or }");
        }
    }

    // Held by reference, so the text must outlive the parser; ParseJson uses the parser within a
    // single expression.
    const std::string& s_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

const Json* Json::find(const std::string& name) const {
    if (kind != Kind::Object) return nullptr;
    const auto it = fields.find(name);
    // The pointer leads into this object's own map, so it is good only while that field stays
    // there.
    return it == fields.end() ? nullptr : &it->second;
}

bool ParseJson(const std::string& source, Json& out, std::string& reason) {
    // Items are appended while parsing, so leftovers of an earlier document would mix with the new
    // one. After a failure the target may hold a partly read tree.
    out = Json{};
    return Parser(source).document(out, reason);
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buf[40];
    // Whole doubles below 1e15 are exact and print in full, 3.0 as "3". Others get 17 significant
    // digits, so 0.1 prints as 0.10000000000000001 and reads back as the same double.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", value);
    else
        std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

std::string JsonString(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace gw::clptool
