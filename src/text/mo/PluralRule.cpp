/*
 * Reads a catalog's plural rule and works out which form a number takes. FromHeader cuts the form
 * count and the expression out of the header and gives them to Parse, which has Parser build a
 * tree of nodes by recursive descent. FormFor walks that tree with Evaluate on each call and keeps
 * the result within the form count. The tree is not changed after parsing, so copies of a rule
 * share it. A null node means failure throughout the parser and ends as nullopt.
 */
#include "text/mo/PluralRule.h"

#include <cctype>
#include <string>

namespace text {

// One step of the expression: a number, n, or an operator over up to three parts.
struct PluralRule::Node {
  enum class Kind { kNumber, kN, kNot, kBinary, kChoice } kind = Kind::kNumber;
  std::string op;  // for kBinary
  unsigned long number = 0;
  // kNot uses a, kBinary a and b, kChoice a as the condition with b and c as its outcomes. The
  // parser returns no node with a needed part missing, so Evaluate follows them unchecked.
  std::shared_ptr<const Node> a, b, c;
};

namespace {

using Node = PluralRule::Node;
using NodePtr = std::shared_ptr<const Node>;

// A hostile header must not exhaust the stack: real rules nest a few levels.
constexpr int kMaxDepth = 48;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  NodePtr Whole() {
    NodePtr root = Choice(0);
    Skip();
    // Text left over makes the rule unreadable: "n != 1)" parses up to the bracket and is refused.
    return root != nullptr && at_ == text_.size() ? root : nullptr;
  }

 private:
  void Skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Moves past the token on a match; otherwise it skips just white space, so the caller can try
  // another token.
  bool Take(std::string_view token) {
    Skip();
    if (text_.substr(at_, token.size()) != token) return false;
    // "<" is not the start of "<=", "!" not of "!=", "=" alone is no operator.
    if (token.size() == 1 && at_ + 1 < text_.size() && text_[at_ + 1] == '=' &&
        (token == "<" || token == ">" || token == "!"))
      return false;
    at_ += token.size();
    return true;
  }
  static NodePtr Binary(std::string op, NodePtr a, NodePtr b) {
    if (a == nullptr || b == nullptr) return nullptr;
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::kBinary;
    node->op = std::move(op);
    node->a = std::move(a);
    node->b = std::move(b);
    return node;
  }

  NodePtr Choice(int depth) {
    if (depth > kMaxDepth) return nullptr;
    NodePtr condition = Or(depth + 1);
    if (condition == nullptr || !Take("?")) return condition;
    NodePtr yes = Choice(depth + 1);
    if (yes == nullptr || !Take(":")) return nullptr;
    // Recursing here groups chains to the right: a ? b : c ? d : e is a ? b : (c ? d : e).
    NodePtr no = Choice(depth + 1);
    if (no == nullptr) return nullptr;
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::kChoice;
    node->a = condition;
    node->b = yes;
    node->c = no;
    return node;
  }
  // Each level of precedence: its operators and the level below it.
  template <typename Below>
  NodePtr Level(int depth, std::initializer_list<std::string_view> ops, Below below) {
    NodePtr left = (this->*below)(depth + 1);
    while (left != nullptr) {
      std::string_view matched;
      for (std::string_view op : ops)
        if (Take(op)) {
          matched = op;
          break;
        }
      if (matched.empty()) break;
      // The tree so far becomes the left part, so 5 - 2 - 1 is (5 - 2) - 1 = 2. A missing right
      // part gives null and ends the loop.
      left = Binary(std::string(matched), left, (this->*below)(depth + 1));
    }
    return left;
  }
  // From loosest to tightest, as in C: n%10==1 && n%100!=11 needs no brackets.
  NodePtr Or(int depth) { return Level(depth, {"||"}, &Parser::And); }
  NodePtr And(int depth) { return Level(depth, {"&&"}, &Parser::Equality); }
  NodePtr Equality(int depth) { return Level(depth, {"==", "!="}, &Parser::Relation); }
  NodePtr Relation(int depth) { return Level(depth, {"<=", ">=", "<", ">"}, &Parser::Sum); }
  NodePtr Sum(int depth) { return Level(depth, {"+", "-"}, &Parser::Product); }
  NodePtr Product(int depth) { return Level(depth, {"*", "/", "%"}, &Parser::Unary); }
  NodePtr Unary(int depth) {
    if (depth > kMaxDepth) return nullptr;
    if (Take("!")) {
      NodePtr operand = Unary(depth + 1);
      if (operand == nullptr) return nullptr;
      auto node = std::make_shared<Node>();
      node->kind = Node::Kind::kNot;
      node->a = operand;
      return node;
    }
    return Primary(depth + 1);
  }
  NodePtr Primary(int depth) {
    if (depth > kMaxDepth) return nullptr;
    if (Take("(")) {
      // Brackets start again at the loosest level, nine depth steps further down, so a plain
      // expression can nest four pairs but not five.
      NodePtr inner = Choice(depth + 1);
      return inner != nullptr && Take(")") ? inner : nullptr;
    }
    if (Take("n")) {
      auto node = std::make_shared<Node>();
      node->kind = Node::Kind::kN;
      return node;
    }
    Skip();
    if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      auto node = std::make_shared<Node>();
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
        // Tested before each digit, this caps a number at 1000000009, which fits even a 32-bit
        // unsigned long.
        if (node->number > 100000000UL) return nullptr;
        node->number = node->number * 10 + static_cast<unsigned long>(text_[at_] - '0');
        ++at_;
      }
      return node;
    }
    return nullptr;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

unsigned long Evaluate(const Node& node, unsigned long n) {
  switch (node.kind) {
    case Node::Kind::kNumber:
      return node.number;
    case Node::Kind::kN:
      return n;
    case Node::Kind::kNot:
      return Evaluate(*node.a, n) == 0 ? 1 : 0;
    case Node::Kind::kChoice:
      return Evaluate(*node.a, n) != 0 ? Evaluate(*node.b, n) : Evaluate(*node.c, n);
    case Node::Kind::kBinary:
      break;
  }
  // Both sides are worked out even for || and &&; that changes no result, since evaluation has no
  // side effects and division by zero gives 0.
  const unsigned long a = Evaluate(*node.a, n);
  const unsigned long b = Evaluate(*node.b, n);
  const std::string& op = node.op;
  if (op == "||") return (a != 0 || b != 0) ? 1 : 0;
  if (op == "&&") return (a != 0 && b != 0) ? 1 : 0;
  if (op == "==") return a == b ? 1 : 0;
  if (op == "!=") return a != b ? 1 : 0;
  if (op == "<") return a < b ? 1 : 0;
  if (op == "<=") return a <= b ? 1 : 0;
  if (op == ">") return a > b ? 1 : 0;
  if (op == ">=") return a >= b ? 1 : 0;
  if (op == "+") return a + b;
  // Unsigned, so 0 - 1 wraps to the largest value; FormFor turns such a result into the last form.
  if (op == "-") return a - b;
  if (op == "*") return a * b;
  // A division by zero in a broken rule picks the first form.
  if (op == "/") return b == 0 ? 0 : a / b;
  if (op == "%") return b == 0 ? 0 : a % b;
  return 0;
}

// The value after `key` up to the next ";" in `text`, e.g. "nplurals=".
std::optional<std::string_view> Field(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  const std::size_t end = text.find_first_of(";\n", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

}  // namespace

std::optional<PluralRule> PluralRule::Parse(std::string_view expression, unsigned long forms) {
  // There must be at least one form, or forms_ - 1 in FormFor would wrap.
  if (forms == 0 || forms > 16) return std::nullopt;
  NodePtr root = Parser(expression).Whole();
  if (root == nullptr) return std::nullopt;
  return PluralRule(std::move(root), forms);
}

std::optional<PluralRule> PluralRule::FromHeader(std::string_view header) {
  const std::size_t line = header.find("Plural-Forms:");
  if (line == std::string_view::npos) return std::nullopt;
  const std::string_view rest = header.substr(line);
  const auto count = Field(rest, "nplurals=");
  // This key cannot match inside "nplurals=", where an s stands before the equals sign.
  const auto expression = Field(rest, "plural=");
  if (!count || !expression) return std::nullopt;
  unsigned long forms = 0;
  for (char digit : *count) {
    if (std::isspace(static_cast<unsigned char>(digit))) continue;
    // Testing forms before adding a digit stops long numbers early: "200" fails at its third
    // digit, while 17 is left for Parse to refuse.
    if (!std::isdigit(static_cast<unsigned char>(digit)) || forms > 16) return std::nullopt;
    forms = forms * 10 + static_cast<unsigned long>(digit - '0');
  }
  return Parse(*expression, forms);
}

unsigned long PluralRule::FormFor(unsigned long n) const {
  const unsigned long form = Evaluate(*root_, n);
  // With two forms, a result of 5 gives form 1.
  return form < forms_ ? form : forms_ - 1;
}

}  // namespace text
