#ifndef TOPOSORT_QUOTED_H
#define TOPOSORT_QUOTED_H

#include <cstddef>
#include <string>

// Text from a file or the command line made safe to show in a message: a terminal must never
// receive a control byte it would act on (an escape sequence can set its title or clear its
// screen), a message must stay on its one line, and what it shows must be what is there: a
// character that can't be seen, looks like a blank without being one, or turns the text that
// follows right to left would make a message contradict itself ("'0' is not a vertex id").
// Other UTF-8 characters pass as they are.
class Quoted {
 public:
  // `text` with control bytes written as C writes them ("\t", "\033"), a backslash as "\\",
  // each C1 control, invisible character, blank other than the ASCII ones and direction mark
  // as "\u200b" (U+10000 and beyond as "\U000e0001"), and each byte that is not part of a
  // UTF-8 character as "\x92". Shown longer than `longest` bytes, it is cut between two
  // characters or escapes, at most `longest` - 3 bytes in, and "..." put after it; 0: never cut.
  static std::string text(const std::string& raw, std::size_t longest = 0) {
    std::string shown;
    std::size_t fits = 0;  // how much of `shown` stays when it is cut
    for (std::size_t i = 0; i < raw.size();) {
      std::size_t length = raw[i] == '\\' ? 0 : character(raw, i);
      char32_t code = 0;
      std::size_t hiddenLength = length > 0 ? 0 : decode(raw, i, code);
      if (length > 0) {
        shown.append(raw, i, length);
        i += length;
      } else if (hiddenLength > 1) {
        static const char hex[] = "0123456789abcdef";
        int digits = code > 0xffff ? 8 : 4;
        shown += code > 0xffff ? "\\U" : "\\u";
        for (int k = digits - 1; k >= 0; --k) {
          shown += hex[(code >> (4 * k)) & 15];
        }
        i += hiddenLength;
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

  // The length of the well-formed UTF-8 character that starts at `raw[i]`, 1 to 4, with its
  // code point in `code`; 0 for a byte that starts none.
  static std::size_t decode(const std::string& raw, std::size_t i, char32_t& code) {
    auto c = static_cast<unsigned char>(raw[i]);
    if (c < 0x80) {
      code = c;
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
    if (b1 < low || b1 > high) {
      return 0;
    }
    code = c & (length == 2 ? 0x1f : length == 3 ? 0x0f : 0x07);
    for (std::size_t k = 1; k < length; ++k) {
      auto b = static_cast<unsigned char>(raw[i + k]);
      if (b < 0x80 || b > 0xbf) {
        return 0;
      }
      code = (code << 6) | (b & 0x3f);
    }
    return length;
  }

  // The characters a message shows escaped though they are well-formed: the C1 controls, which
  // terminals act on as they do on ESC (U+009B starts a control sequence); the ones that show
  // nothing or change the direction of what follows (Unicode's default-ignorable characters,
  // the line and paragraph separators); and the blanks that look like the ASCII blank but are
  // not one.
  static bool hidden(char32_t code) {
    static const char32_t ranges[][2] = {
        {0x80, 0xa0},     {0xad, 0xad},       {0x34f, 0x34f},     {0x61c, 0x61c},
        {0x115f, 0x1160}, {0x1680, 0x1680},   {0x17b4, 0x17b5},   {0x180b, 0x180f},
        {0x2000, 0x200f}, {0x2028, 0x202f},   {0x205f, 0x206f},   {0x3000, 0x3000},
        {0x3164, 0x3164}, {0xfe00, 0xfe0f},   {0xfeff, 0xfeff},   {0xffa0, 0xffa0},
        {0xfff0, 0xfffb}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0000, 0xe0fff},
    };
    for (const auto& range : ranges) {
      if (code >= range[0] && code <= range[1]) {
        return true;
      }
    }
    return false;
  }

  // The length of the printable character that starts at `raw[i]`: 1 for a printable ASCII
  // byte, 2 to 4 for a well-formed UTF-8 character that is not hidden; 0 for anything else.
  static std::size_t character(const std::string& raw, std::size_t i) {
    char32_t code = 0;
    std::size_t length = decode(raw, i, code);
    bool control = code < 0x20 || code == 0x7f;
    return length > 0 && !control && !hidden(code) ? length : 0;
  }
};

#endif  // TOPOSORT_QUOTED_H
