#include "console/parameter_string.h"

#include <algorithm>
#include <climits>

#include "console/padding.h"

namespace talmorven::console {

namespace {

// tinfo's stack depth: pushes beyond it are dropped, pops below it give 0.
constexpr std::size_t kStackDepth = 20;
// Widths and precisions are counted up to here; anything wider cannot fit.
constexpr int kWidestField = static_cast<int>(kLongestExpansion) + 1;

// A printf conversion's flags, width and precision, as %[:][-# ][width][.precision].
struct Conversion {
  bool left = false;       // '-', allowed only after ':' (else it is the subtraction)
  bool alternate = false;  // '#'
  bool space = false;      // ' '
  bool zeros = false;      // a width starting with 0
  int width = 0;
  int precision = -1;      // -1: none
  bool malformed = false;  // a flag after the width, or a second '.'
};

// One piece of a format: a run of text, or an operator with what it reads.
struct Token {
  std::string_view text;    // the text, or empty for an operator
  char op = '\0';           // the character after '%' and any flags, width and precision; '\0' past the end
  char operand = '\0';      // %p's digit, the name of %P and %g, the character of %'c'
  bool hasOperand = false;  // whether the format went on to give the operand
  int number = 0;           // %{nn}
  Conversion conversion;
};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Reads the token at `at` and moves past it. Every read is checked against
// the format's end: a string cut short ends as far as it goes.
Token Next(std::string_view format, std::size_t& at) {
  Token token;
  if (format[at] != '%') {
    const std::size_t end = std::min(format.find('%', at), format.size());
    token.text = format.substr(at, end - at);
    at = end;
    return token;
  }
  ++at;
  Conversion& conversion = token.conversion;
  bool allowMinus = false;
  bool counted = false;  // a width or precision has begun: no flag may follow
  bool dot = false;
  for (; at < format.size(); ++at) {
    const char c = format[at];
    if (c == ':') {
      allowMinus = true;
    } else if (c == '#' || c == ' ' || (c == '-' && allowMinus)) {
      conversion.malformed = conversion.malformed || counted;
      (c == '#' ? conversion.alternate : c == ' ' ? conversion.space : conversion.left) = true;
    } else if (c == '.') {
      conversion.malformed = conversion.malformed || dot;
      dot = true;
      counted = true;
      conversion.precision = 0;
    } else if (Digit(c)) {
      int& field = dot ? conversion.precision : conversion.width;
      if (!dot && !counted && c == '0') conversion.zeros = true;
      field = std::min(field * 10 + (c - '0'), kWidestField);
      counted = true;
    } else {
      break;
    }
  }
  if (at == format.size()) return token;  // a '%' (and flags) at the end: nothing
  token.op = format[at++];
  const auto take = [&format, &at, &token] {
    if (at == format.size()) return;
    token.operand = format[at++];
    token.hasOperand = true;
  };
  switch (token.op) {
    case 'p':
    case 'P':
    case 'g':
      take();
      break;
    case '\'':
      take();
      if (at < format.size()) ++at;  // the closing quote, whatever it is
      break;
    case '{': {
      unsigned number = 0;  // wraps as tinfo's int does
      for (; at < format.size() && Digit(format[at]); ++at) {
        number = number * 10 + static_cast<unsigned>(format[at] - '0');
      }
      token.number = static_cast<int>(number);
      if (at < format.size()) ++at;  // the closing brace, whatever it is
      break;
    }
    default:
      break;
  }
  return token;
}

// The expansion's bytes, in the caller's buffer; a byte past its end spoils it.
class Output {
 public:
  explicit Output(std::span<char> out) : out_(out) {}
  void Put(std::string_view bytes) {
    if (!Fits(bytes.size())) return;
    std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += bytes.size();
  }
  void Fill(char c, std::size_t count) {
    if (!Fits(count)) return;
    std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(used_), count, c);
    used_ += count;
  }
  bool Overflowed() const { return overflowed_; }
  std::string_view Bytes() const { return {out_.data(), used_}; }

 private:
  bool Fits(std::size_t count) {
    overflowed_ = overflowed_ || count > out_.size() - used_;
    return !overflowed_;
  }
  std::span<char> out_;
  std::size_t used_ = 0;
  bool overflowed_ = false;
};

class Stack {
 public:
  void Push(int value) {
    if (size_ < values_.size()) values_[size_++] = value;
  }
  int Pop() { return size_ == 0 ? 0 : values_[--size_]; }

 private:
  std::array<int, kStackDepth> values_{};
  std::size_t size_ = 0;
};

// `value` as printf's %d, %o, %x or %X would write it under `conversion`.
void PutNumber(const Conversion& conversion, char type, int value, Output& out) {
  if (conversion.malformed) return;
  const bool negative = type == 'd' && value < 0;
  unsigned magnitude = static_cast<unsigned>(value);
  if (negative) magnitude = 0U - magnitude;
  const unsigned base = type == 'd' ? 10 : type == 'o' ? 8 : 16;
  const std::string_view symbols = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::array<char, 16> reversed{};  // 32 bits in octal are 11 digits
  std::size_t digits = 0;
  if (magnitude != 0 || conversion.precision != 0) {  // a precision of 0 writes no digit for 0
    unsigned rest = magnitude;
    do {
      reversed[digits++] = symbols[rest % base];
      rest /= base;
    } while (rest != 0);
  }
  const auto precision = static_cast<std::size_t>(std::max(conversion.precision, 0));
  std::size_t zeros = precision > digits ? precision - digits : 0;
  // '#' makes octal start with 0, and puts 0x before hexadecimal other than 0.
  if (type == 'o' && conversion.alternate && zeros == 0 && (digits == 0 || reversed[digits - 1] != '0')) zeros = 1;
  std::string_view prefix;
  if (negative) {
    prefix = "-";
  } else if (type == 'd' && conversion.space) {
    prefix = " ";
  } else if (conversion.alternate && magnitude != 0 && (type == 'x' || type == 'X')) {
    prefix = type == 'x' ? "0x" : "0X";
  }
  const auto width = static_cast<std::size_t>(conversion.width);
  std::size_t length = prefix.size() + zeros + digits;
  if (conversion.zeros && !conversion.left && conversion.precision < 0 && width > length) {
    zeros += width - length;
    length = width;
  }
  const std::size_t padding = width > length ? width - length : 0;
  if (!conversion.left) out.Fill(' ', padding);
  out.Put(prefix);
  out.Fill('0', zeros);
  for (std::size_t i = digits; i > 0; --i) out.Put(std::string_view(&reversed[i - 1], 1));
  if (conversion.left) out.Fill(' ', padding);
}

// Two popped values combined by a binary operator; false if `op` is none.
// The arithmetic wraps, and a division by 0 gives 0, as tinfo's does.
bool Binary(char op, Stack& stack) {
  constexpr std::string_view kBinary = "+-*/m&|^=<>AO";
  if (kBinary.find(op) == std::string_view::npos) return false;
  const int y = stack.Pop();
  const int x = stack.Pop();
  const auto ux = static_cast<unsigned>(x);
  const auto uy = static_cast<unsigned>(y);
  const bool undivisible = y == 0 || (x == INT_MIN && y == -1);
  int result = 0;
  switch (op) {
    case '+': result = static_cast<int>(ux + uy); break;
    case '-': result = static_cast<int>(ux - uy); break;
    case '*': result = static_cast<int>(ux * uy); break;
    case '/': result = y == 0 ? 0 : undivisible ? INT_MIN : x / y; break;
    case 'm': result = undivisible ? 0 : x % y; break;
    case '&': result = x & y; break;
    case '|': result = x | y; break;
    case '^': result = x ^ y; break;
    case '=': result = x == y ? 1 : 0; break;
    case '<': result = x < y ? 1 : 0; break;
    case '>': result = x > y ? 1 : 0; break;
    case 'A': result = x != 0 && y != 0 ? 1 : 0; break;
    default: result = x != 0 || y != 0 ? 1 : 0; break;  // 'O'
  }
  stack.Push(result);
  return true;
}

// Moves `at` past the %e (when `atElse`) or the %; that closes the
// conditional it is in, nested ones skipped whole; to the end if none does.
// As in tinfo, only the character after each '%' is read: "%2%;" closes.
void SkipBranch(std::string_view format, std::size_t& at, bool atElse) {
  for (int depth = 0; at < format.size();) {
    if (format[at++] != '%' || at == format.size()) continue;
    const char op = format[at++];
    if (op == '?') {
      ++depth;
    } else if (op == ';') {
      if (depth == 0) return;
      --depth;
    } else if (op == 'e' && atElse && depth == 0) {
      return;
    }
  }
}

// The variable of a %P or %g name: A to Z and a to z, none for another.
int* Variable(const Token& token, std::array<int, 26>& statics, std::array<int, 26>& dynamics) {
  if (!token.hasOperand) return nullptr;
  const char name = token.operand;
  if (name >= 'A' && name <= 'Z') return &statics[static_cast<std::size_t>(name - 'A')];
  if (name >= 'a' && name <= 'z') return &dynamics[static_cast<std::size_t>(name - 'a')];
  return nullptr;
}

// Whether the format has %s or %l anywhere, taken or not.
bool ReadsText(std::string_view format) {
  for (std::size_t at = 0; at < format.size();) {
    const char op = Next(format, at).op;
    if (op == 's' || op == 'l') return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> ExpandParameters(std::string_view format, const ParameterValues& values,
                                                 std::span<char> out) {
  if (ReadsText(format)) return std::nullopt;
  ParameterValues parameters = values;
  bool incremented = false;
  Stack stack;
  std::array<int, 26> statics{};
  std::array<int, 26> dynamics{};
  Output output(out);
  for (std::size_t at = 0; at < format.size() && !output.Overflowed();) {
    const Token token = Next(format, at);
    if (!token.text.empty()) {
      output.Put(token.text);
      continue;
    }
    if (Binary(token.op, stack)) continue;
    switch (token.op) {
      case '%':
        output.Put("%");
        break;
      case 'c': {
        // A 0 would end the string for whoever reads it as C's: tinfo sends 0x80.
        const auto byte = static_cast<unsigned char>(stack.Pop() & 0xFF);
        const char sent = static_cast<char>(byte == 0 ? 0x80 : byte);
        output.Put(std::string_view(&sent, 1));
        break;
      }
      case 'd':
      case 'o':
      case 'x':
      case 'X':
        PutNumber(token.conversion, token.op, stack.Pop(), output);
        break;
      case 'p':
        if (token.hasOperand && token.operand >= '1' && token.operand <= '9') {
          stack.Push(parameters[static_cast<std::size_t>(token.operand - '1')]);
        }
        break;
      case 'P':
        if (int* variable = Variable(token, statics, dynamics)) *variable = stack.Pop();
        break;
      case 'g':
        if (const int* variable = Variable(token, statics, dynamics)) stack.Push(*variable);
        break;
      case '\'':
        if (token.hasOperand) stack.Push(static_cast<unsigned char>(token.operand));
        break;
      case '{':
        stack.Push(token.number);
        break;
      case '!':
        stack.Push(stack.Pop() == 0 ? 1 : 0);
        break;
      case '~':
        stack.Push(~stack.Pop());
        break;
      case 'i':  // once: a second %i adds nothing, as in tinfo
        if (!incremented) {
          for (const std::size_t first : {0U, 1U}) {
            parameters[first] = static_cast<int>(static_cast<unsigned>(parameters[first]) + 1U);
          }
        }
        incremented = true;
        break;
      case 't':
        if (stack.Pop() == 0) SkipBranch(format, at, true);
        break;
      case 'e':
        SkipBranch(format, at, false);
        break;
      default:  // %? and %; mark places only; what is not an operator prints nothing
        break;
    }
  }
  if (output.Overflowed()) return std::nullopt;
  return output.Bytes();
}

std::string ExpandWithoutPadding(std::string_view format, const ParameterValues& values) {
  std::array<char, kLongestExpansion> buffer;
  std::string value;
  if (const std::optional<std::string_view> sent = ExpandParameters(format, values, buffer)) {
    AppendWithoutPadding(value, *sent);
  }
  return value;
}

}  // namespace talmorven::console
