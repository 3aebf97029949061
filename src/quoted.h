#ifndef TOPOSORT_QUOTED_H
#define TOPOSORT_QUOTED_H

#include <cstddef>
#include <string>

// Text from a file or the command line made safe to show in a message: a terminal must never
// receive a control byte it would act on (an escape sequence can set its title or clear its
// screen), and a message must stay on its one line. UTF-8 characters pass as they are.
class Quoted {
 public:
  // `text` with control bytes written as C writes them ("\t", "\033"), a backslash as "\\",
  // and each byte that is not part of a UTF-8 character (nor of a C1 control, which terminals
  // act on too) as "\x92". Shown longer than `longest` bytes, it is cut between two characters
  // or escapes, at most `longest` - 3 bytes in, and "..." put after it; 0: never cut.
  static std::string text(const std::string& raw, std::size_t longest = 0) {
    std::string shown;
    std::size_t fits = 0;  // how much of `shown` stays when it is cut
    for (std::size_t i = 0; i < raw.size();) {
      std::size_t length = raw[i] == '\\' ? 0 : character(raw, i);
      if (length > 0) {
        shown.append(raw, i, length);
        i += length;
      } else {
        auto c = static_cast<unsigned char>(raw[i++]);
        static const char letters[] = "abtnvfr";  // the C escapes of bytes 7 to 13
        if (c == '\\') {
          shown += "\\\\";
        } else if (c >= 7 && c <= 13) {
          shown += '\\';
          shown += letters[c - 7];
        } else if (c < 0x20 || c == 0x7f) {
          shown += '\\';
          shown += static_cast<char>('0' + (c >> 6));
          shown += static_cast<char>('0' + ((c >> 3) & 7));
          shown += static_cast<char>('0' + (c & 7));
        } else {
          static const char hex[] = "0123456789abcdef";
          shown += "\\x";
          shown += hex[c >> 4];
          shown += hex[c & 15];
        }
      }
      if (longest > 0 && shown.size() <= longest - 3) {
        fits = shown.size();
      }
      if (longest > 0 && shown.size() > longest) {
        shown.resize(fits);
        return shown + "...";
      }
    }
    return shown;
  }

  // A file name as GNU's tools quote one in a message: in single quotes ('my walk.txt'), in
  // double quotes when it holds a single quote and nothing a shell would expand ("it's.txt"),
  // and otherwise with each single quote as '\'' and each control byte, or byte that is not
  // UTF-8, as $'\n' or $'\222' between the quoted parts: what is shown can be pasted back into
  // a shell. With `always` false, a name of letters, digits and "%+,-./:=@_" alone is shown
  // bare, as before a ':' and a line number.
  static std::string fileName(const std::string& name, bool always) {
    bool plain = !name.empty(), singleQuote = false, special = false;
    for (std::size_t i = 0; i < name.size();) {
      std::size_t length = character(name, i);
      auto c = static_cast<unsigned char>(name[i]);
      plain = plain && (length > 1 || (length == 1 && (isAlnum(c) || isSafe(c))));
      singleQuote = singleQuote || c == '\'';
      special = special || length == 0 || c == '"' || c == '$' || c == '`' || c == '\\';
      i += length == 0 ? 1 : length;
    }
    if (plain && !always) {
      return name;
    }
    if (singleQuote && !special) {
      return '"' + name + '"';
    }
    std::string shown = "'";
    for (std::size_t i = 0; i < name.size();) {
      std::size_t length = character(name, i);
      if (length > 0) {
        if (name[i] == '\'') {
          shown += "'\\''";
        } else {
          shown.append(name, i, length);
        }
        i += length;
        continue;
      }
      // One $'...' holds every such byte in a row.
      shown += "'$'";
      for (; i < name.size() && character(name, i) == 0; ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        static const char letters[] = "abtnvfr";
        if (c >= 7 && c <= 13) {
          shown += '\\';
          shown += letters[c - 7];
        } else {
          shown += '\\';
          shown += static_cast<char>('0' + (c >> 6));
          shown += static_cast<char>('0' + ((c >> 3) & 7));
          shown += static_cast<char>('0' + (c & 7));
        }
      }
      shown += "'";  // the end of $'...'
      if (i < name.size()) {
        shown += "'";  // back into single quotes
      } else {
        return shown;
      }
    }
    shown += "'";
    return shown;
  }

 private:
  static bool isAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  static bool isSafe(unsigned char c) {
    for (const char* s = "%+,-./:=@_"; *s != '\0'; ++s) {
      if (c == static_cast<unsigned char>(*s)) {
        return true;
      }
    }
    return false;
  }

  // The length of the printable character that starts at `raw[i]`: 1 for a printable ASCII
  // byte, 2 to 4 for a well-formed UTF-8 character that is no C1 control; 0 for anything else.
  static std::size_t character(const std::string& raw, std::size_t i) {
    auto c = static_cast<unsigned char>(raw[i]);
    if (c >= 0x20 && c < 0x7f) {
      return 1;
    }
    std::size_t length = c >= 0xc2 && c <= 0xdf   ? 2
                         : c >= 0xe0 && c <= 0xef ? 3
                         : c >= 0xf0 && c <= 0xf4 ? 4
                                                  : 0;
    if (length == 0 || i + length > raw.size()) {
      return 0;
    }
    auto b1 = static_cast<unsigned char>(raw[i + 1]);
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
    unsigned char high = c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
    if (b1 < low || b1 > high || (c == 0xc2 && b1 <= 0x9f)) {
      return 0;  // C2 80 to C2 9F are the C1 controls
    }
    for (std::size_t k = 2; k < length; ++k) {
      auto b = static_cast<unsigned char>(raw[i + k]);
      if (b < 0x80 || b > 0xbf) {
        return 0;
      }
    }
    return length;
  }
};

#endif  // TOPOSORT_QUOTED_H
