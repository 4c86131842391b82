#pragma once
// The sub-commands' option reading, written once: "--name VALUE" options,
// "--name" switches and the positional words between them, in any order.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

struct ToolOption {
  std::string_view name;  // "--out"
  bool takesValue = true;
  // Takes the value ("" for a switch); answers "" or what is wrong with it.
  std::function<std::string(const std::string& value)> take;
  // The usage error when the value is missing; "NAME needs a value" if empty.
  std::string_view missing = {};
};

// Walks `args`: a word starting with "-" must be one of `options`, any other
// word goes to *positional. Answers "" or the usage error (the first one).
std::string ReadToolOptions(std::span<const std::string> args, std::span<const ToolOption> options,
                            std::vector<std::string>* positional);

}  // namespace orvo
