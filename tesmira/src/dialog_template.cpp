// Reading a dialog template from its text.
#include "dialog_template.h"

#include <algorithm>
#include <charconv>

namespace tesmira {

namespace {

// Turns template text into a DialogTemplate in one forward pass: each line is cut into tokens,
// then taken as a header, a control or an end according to where the pass stands. The quoted flag
// stays with each token, so that a quoted "end" or "12" is not taken for a keyword or a number.
// The converters stop at the first token that does not fit and may leave their output partly
// filled, so the parser fills local objects and drops them on failure.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into blank-separated words and "quoted" texts (a doubled
// quote inside stands for one). False when a quoted text is not closed.
bool splitLine(std::string_view line, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') { ++i; continue; }
    Token token;
    // A quote opens a quoted text only at the start of a token; inside a word, as in ab"c, it is
    // an ordinary character.
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token.text += line[i++];
      tokens.push_back(token);
      continue;
    }
    token.quoted = true;
    for (++i;; ++i) {
      if (i >= line.size()) return false;
      if (line[i] != '"') { token.text += line[i]; continue; }
      // Tested before the closing quote is accepted: "a ""b""" gives a "b". The extra ++i and the
      // loop's own step pass both quotes of the pair.
      if (i + 1 < line.size() && line[i + 1] == '"') { token.text += '"'; ++i; continue; }
      ++i;
      break;
    }
    tokens.push_back(token);
  }
  return true;
}

// The whole token must be used up: 12x fails because reading stops at the x, and a value too large
// for an int fails through ec.
bool toNumber(const Token& token, int& value) {
  if (token.quoted) return false;
  const char* end = token.text.data() + token.text.size();
  const auto [ptr, ec] = std::from_chars(token.text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

bool toId(const Token& token, int& id) {
  if (!token.quoted && token.text == "none") {
    id = kNoId;
    return true;
  }
  // A written -1 is refused here, so kNoId can come only from the word none.
  return toNumber(token, id) && id >= 0;
}

bool toKind(const Token& token, ControlKind& kind) {
  static constexpr std::pair<std::string_view, ControlKind> kKinds[] = {
      {"pushbutton", ControlKind::PushButton}, {"label", ControlKind::Label},
      {"edit", ControlKind::EditField},        {"groupbox", ControlKind::GroupBox},
      {"radio", ControlKind::RadioButton},     {"updown", ControlKind::UpDown}};
  if (token.quoted) return false;
  for (const auto& [name, k] : kKinds) {
    if (token.text == name) {
      kind = k;
      return true;
    }
  }
  return false;
}

// Plain words from position `from` on: the styles at the end of a line.
bool toStyles(const std::vector<Token>& tokens, std::size_t from, std::vector<std::string>& styles) {
  for (std::size_t i = from; i < tokens.size(); ++i) {
    if (tokens[i].quoted) return false;
    styles.push_back(tokens[i].text);
  }
  return true;
}

// dialog ID "caption" WIDTH HEIGHT "font" POINTS styles...
bool toDialog(const std::vector<Token>& t, DialogTemplate& dialog) {
  // The count is tested first, which keeps the fixed indexes below in range; with exactly 7 tokens
  // the style list is empty.
  if (t.size() < 7 || !t[2].quoted || !t[5].quoted) return false;
  dialog.caption = t[2].text;
  dialog.fontName = t[5].text;
  return toNumber(t[1], dialog.id) && toNumber(t[3], dialog.width) && toNumber(t[4], dialog.height) &&
         toNumber(t[6], dialog.fontPoints) && toStyles(t, 7, dialog.styles);
}

// KIND ID X Y WIDTH HEIGHT "text" styles...
bool toControl(const std::vector<Token>& t, ControlTemplate& control) {
  if (t.size() < 7 || !t[6].quoted) return false;
  control.text = t[6].text;
  return toKind(t[0], control.kind) && toId(t[1], control.id) && toNumber(t[2], control.x) &&
         toNumber(t[3], control.y) && toNumber(t[4], control.width) && toNumber(t[5], control.height) &&
         toStyles(t, 7, control.styles);
}

bool isComment(const std::vector<Token>& tokens) {
  return tokens.empty() || (!tokens[0].quoted && tokens[0].text.starts_with('#'));
}

}  // namespace

bool hasStyle(const std::vector<std::string>& styles, std::string_view style) {
  return std::find(styles.begin(), styles.end(), style) != styles.end();
}

std::optional<DialogTemplate> parseDialogTemplate(std::string_view text, int dialogId) {
  std::vector<Token> tokens;
  std::optional<DialogTemplate> dialog;  // the wanted dialog, once its header is met
  bool inOtherDialog = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // The minimum keeps the cut within the text when the last line has no line end.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!splitLine(line, tokens)) {
      // An unclosed quote is fatal only inside the wanted dialog; elsewhere the line is skipped.
      if (dialog) return std::nullopt;
      continue;
    }
    if (isComment(tokens)) continue;
    const bool isEnd = !tokens[0].quoted && tokens[0].text == "end" && tokens.size() == 1;
    if (dialog) {
      if (isEnd) return dialog;
      ControlTemplate control;
      if (!toControl(tokens, control)) return std::nullopt;
      dialog->controls.push_back(std::move(control));
    } else if (inOtherDialog) {
      // Lines of another dialog are passed over unread until its end, so errors in them do no
      // harm.
      inOtherDialog = !isEnd;
    } else if (!tokens[0].quoted && tokens[0].text == "dialog") {
      DialogTemplate header;
      // The id counts only once the whole header has been read; an unreadable header is skipped
      // like another dialog's.
      if (toDialog(tokens, header) && header.id == dialogId) dialog = std::move(header);
      else inOtherDialog = true;
    }
  }
  return std::nullopt;  // the wanted dialog is missing or has no end
}

}  // namespace tesmira
