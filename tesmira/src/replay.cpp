// The replay driver's action lines.
#include "replay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include <layout/layout.h>

#include "calculator.h"
#include "control_ids.h"
#include "descriptor_output.h"

namespace tesmira {

namespace {

// A control id: decimal digits only.
bool toId(std::string_view text, int& id) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  return ec == std::errc();
}

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// `set ID TEXT`: the text is everything after the one blank that follows ID.
bool setAction(std::string_view rest, MemoryDialog& dialog) {
  const std::size_t blank = rest.find(' ');
  int id = 0;
  if (!toId(rest.substr(0, blank), id)) return false;
  const std::string_view text = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return dialog.typeText(id, text);
}

bool clickAction(std::string_view rest, MemoryDialog& dialog) {
  int id = 0;
  return toId(rest, id) && dialog.click(id);
}

bool carryOut(std::string_view line, MemoryDialog& dialog, std::ostream& out) {
  if (line == "show") {
    dialog.show(out);
    return true;
  }
  if (line == "exit") return dialog.press(kExitButton);
  if (line == "spin up") return dialog.spin(+1);
  if (line == "spin down") return dialog.spin(-1);
  if (line.starts_with("set ")) return setAction(line.substr(4), dialog);
  if (line.starts_with("click ")) return clickAction(line.substr(6), dialog);
  return false;
}

}  // namespace

void replayAction(std::string_view line, MemoryDialog& dialog, std::ostream& out, std::ostream& errors) {
  if (isBlank(line) || line.starts_with('#')) return;
  if (!carryOut(line, dialog, out)) errors << "? " << line << '\n';
}

int runReplay(std::istream& in, std::ostream& out, std::ostream& errors) {
  bool unread = false;  // the input failed before its end
  const auto build = [&](const DialogTemplate& dialogTemplate) {
    auto dialog = std::make_unique<MemoryDialog>(dialogTemplate);
    dialog->setUser([&](MemoryDialog& d) {
      // A line is read as the console reads one: a CR before its LF dropped,
      // and no more of it kept than the longest line a reader stores.
      std::string line;
      int error = 0;
      const layout::LineRead got = layout::readLineChecked(in, line, error);
      if (got == layout::LineRead::Failed || got == layout::LineRead::TooLong) {
        errors << "tesmira-replay: cannot read the input: "
               << (got == layout::LineRead::TooLong ? "not a text file (a line without end)"
                                                    : std::strerror(error != 0 ? error : EIO))
               << '\n';
        unread = true;
      }
      if (got != layout::LineRead::Line) {
        d.press(kExitButton);  // the end of the input presses Exit
        if (!d.ended()) d.end(0);
        return;
      }
      replayAction(line, d, out, errors);
    });
    return std::unique_ptr<Dialog>(std::move(dialog));
  };
  const int status = runCalculator(calculatorTemplateText(), build, errors);
  return unread ? std::max(status, 1) : status;
}

int runReplayProgram(std::istream& in, int outputDescriptor, std::ostream& errors) {
  DescriptorOutput buffer(outputDescriptor);
  std::ostream out(&buffer);
  const int status = runReplay(in, out, errors);
  out.flush();
  if (buffer.error() == 0) return status;
  errors << "tesmira-replay: write error: " << std::strerror(buffer.error()) << '\n';
  return 1;
}

}  // namespace tesmira
