/*
 * Turns the text of an input file into a list of single events ordered by frame. ParseInputFile
 * cuts the text into lines, takes the frame and action fields off each, and hands the remainder to
 * ParseAction, which checks the arguments and appends one to three events. An error travels back
 * as a message, empty meaning success, and gets its file name and line number in one place. The
 * first bad line ends the parse, and the caller's list is then left as it was.
 */
#include "platform/backends/input_file.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "platform/backends/key_codes.h"
#include "platform/files/text_convert.h"

namespace orvo::platform {
namespace {

// Layout, one event a line (LF or CRLF):
//   FRAME ACTION ARGS
//   FRAME   decimal, 0 .. kMaxFrame
//   ACTION  move X Y | down BUTTON | up BUTTON | click X Y | rclick X Y |
//           wheel N | keydown NAME | keyup NAME | key NAME | text UTF8 |
//           drop PATH | quit
// Fields are separated by spaces or tabs; `text` and `drop` take the rest of
// the line. Blank lines and lines whose first non-blank is `#` are skipped.

// Leaves room for the release one frame after a click or key.
constexpr long long kMaxFrame = INT_MAX - 1;
// The limit holds in both directions and is itself allowed: 1000 and -1000 pass, 1001 does not.
constexpr int kMaxNotches = 1000;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes the next field off the front of `rest`.
std::string_view NextField(std::string_view* rest) {
  // With nothing but blanks left, the field comes back empty, which callers read as a missing
  // argument. The blank that ends a field stays in `rest` and is skipped by the next call.
  std::string_view s = TrimLeft(*rest);
  size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  *rest = s.substr(end);
  return s.substr(0, end);
}

// The number must fill the whole field: "12x" stops at the x and fails, as does a lone "+". A
// value too large for T fails through the error code. The target may already be written when this
// returns false, as with "12x", so callers drop it on failure.
template <typename T>
bool ParseNumber(std::string_view field, T* value) {
  if (field.empty()) return false;
  const char* first = field.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  const char* last = field.data() + field.size();
  const auto [end, ec] = std::from_chars(first, last, *value);
  return ec == std::errc() && end == last && first != last;
}

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  char32_t point = 0;
  while (i < s.size())
    if (!NextCodePoint(s, &i, &point)) return false;
  return true;
}

// Returns 0 for an unknown name, which no button uses since each one is a nonzero bit.
int ButtonFromName(std::string_view name) {
  if (name == "left") return kButtonLeft;
  if (name == "right") return kButtonRight;
  if (name == "middle") return kButtonMiddle;
  return 0;
}

// Parses the arguments of one line into `events`; a message on failure.
std::string ParseAction(int frame, std::string_view action, std::string_view rest, int line,
                        std::vector<InputEvent>* events) {
  InputEvent event;
  event.frame = frame;
  event.line = line;
  auto noMore = [&](std::string_view r) -> std::string {
    if (!TrimLeft(r).empty()) return "too many arguments to '" + std::string(action) + "'";
    return {};
  };

  // These two come before the field-based actions because their value may hold blanks. Trailing
  // blanks are part of a text but are cut from a path, so "3 text a " yields "a " while "3 drop a
  // " yields "a".
  if (action == "text" || action == "drop") {
    std::string_view value = TrimLeft(rest);
    if (action == "drop") value = TrimRight(value);
    if (value.empty()) return action == "text" ? "text needs its characters" : "drop needs a path";
    if (!ValidUtf8(value)) return std::string(action) + " is not valid UTF-8";
    event.action = action == "text" ? InputAction::Text : InputAction::Drop;
    event.text = std::string(value);
    events->push_back(std::move(event));
    return {};
  }

  if (action == "move" || action == "click" || action == "rclick") {
    const std::string_view xField = NextField(&rest);
    const std::string_view yField = NextField(&rest);
    // A missing X leaves Y empty too, so one test covers both.
    if (yField.empty()) return std::string(action) + " needs X and Y";
    if (!ParseNumber(xField, &event.x))
      return "X '" + std::string(xField) + "' is not a whole number";
    if (!ParseNumber(yField, &event.y))
      return "Y '" + std::string(yField) + "' is not a whole number";
    if (std::string message = noMore(rest); !message.empty()) return message;
    // One event object is changed and pushed again, so the position and line number carry over. "5
    // click 10 20" gives Move and Down at frame 5 and Up at frame 6, all at 10, 20. The move goes
    // first because the headless backend queues a press at the position the mouse has by then.
    event.action = InputAction::Move;
    events->push_back(event);
    if (action == "move") return {};
    event.button = action == "click" ? kButtonLeft : kButtonRight;
    event.action = InputAction::Down;
    events->push_back(event);
    event.action = InputAction::Up;
    event.frame = frame + 1;
    events->push_back(event);
    return {};
  }

  if (action == "down" || action == "up") {
    const std::string_view name = NextField(&rest);
    if (name.empty()) return std::string(action) + " needs a button (left, right or middle)";
    event.button = ButtonFromName(name);
    if (event.button == 0) {
      return "unknown button '" + std::string(name) + "' (left, right or middle)";
    }
    if (std::string message = noMore(rest); !message.empty()) return message;
    event.action = action == "down" ? InputAction::Down : InputAction::Up;
    events->push_back(event);
    return {};
  }

  if (action == "wheel") {
    const std::string_view field = NextField(&rest);
    if (field.empty()) return "wheel needs a number of notches";
    // The range is tested only after the parse succeeded. Zero is accepted here.
    if (!ParseNumber(field, &event.notches) || event.notches < -kMaxNotches ||
        event.notches > kMaxNotches) {
      return "wheel notches '" + std::string(field) + "' are not a whole number from -" +
             std::to_string(kMaxNotches) + " to " + std::to_string(kMaxNotches);
    }
    if (std::string message = noMore(rest); !message.empty()) return message;
    event.action = InputAction::Wheel;
    events->push_back(event);
    return {};
  }

  if (action == "keydown" || action == "keyup" || action == "key") {
    const std::string_view name = NextField(&rest);
    if (name.empty()) return std::string(action) + " needs a key name";
    event.key = KeyCodeFromName(name);
    // A negative code marks a name the key table does not know.
    if (event.key < 0) return "unknown key name '" + std::string(name) + "'";
    if (std::string message = noMore(rest); !message.empty()) return message;
    event.action = action == "keyup" ? InputAction::KeyUp : InputAction::KeyDown;
    events->push_back(event);
    // The down event is already in the list; this adds its release, so a key at frame 7 is held
    // from 7 until 8.
    if (action == "key") {
      event.action = InputAction::KeyUp;
      event.frame = frame + 1;
      events->push_back(event);
    }
    return {};
  }

  if (action == "quit") {
    if (std::string message = noMore(rest); !message.empty()) return message;
    event.action = InputAction::Quit;
    events->push_back(event);
    return {};
  }

  return "unknown action '" + std::string(action) + "'";
}

}  // namespace

bool ParseInputFile(std::string_view text, const std::string& fileName,
                    std::vector<InputEvent>* events, std::string* error) {
  std::vector<InputEvent> parsed;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    // On a last line without a newline, `end` is npos and substr takes all that is left; the next
    // statement then empties `text`, which ends the loop.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Must go before the fields are read, or a CRLF file would leave the '\r' stuck to the last
    // argument, making "quit" an unknown action.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    auto fail = [&](const std::string& message) {
      if (error) *error = fileName + ":" + std::to_string(lineNumber) + ": " + message;
      return false;
    };
    if (line.find('\0') != std::string_view::npos) return fail("the line holds a NUL byte");
    std::string_view rest = TrimLeft(line);
    if (rest.empty() || rest.front() == '#') continue;

    const std::string_view frameField = NextField(&rest);
    const std::string_view action = NextField(&rest);
    long long frame = -1;
    // The first character must be a digit because ParseNumber alone would also take "+5" and "-1".
    // Reading front() is valid as `rest` was found not empty and starts with a non-blank. Parsing
    // into long long lets a frame just above the limit be compared rather than overflow.
    if (frameField.front() < '0' || frameField.front() > '9' || !ParseNumber(frameField, &frame) ||
        frame > kMaxFrame) {
      return fail("frame '" + std::string(frameField) + "' is not a whole number from 0 to " +
                  std::to_string(kMaxFrame));
    }
    if (action.empty()) return fail("expected FRAME ACTION ARGS");
    const std::string message =
        ParseAction(static_cast<int>(frame), action, rest, lineNumber, &parsed);
    if (!message.empty()) return fail(message);
  }
  // Lines may come in any frame order, and a release lies one frame after its press, so the list
  // is not yet sorted. With "5 click 1 1" followed by "5 move 9 9", the release at 6 moves behind
  // the second move. The sort has to be stable, or a press could come before the move that places
  // it.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  *events = std::move(parsed);
  return true;
}

}  // namespace orvo::platform
