/*
 * Each option's callback runs as soon as its word is read, so the options before a usage error
 * have already taken effect when the error text is returned.
 */
#include "tools/options.h"

namespace orvo {

std::string ReadToolOptions(std::span<const std::string> args, std::span<const ToolOption> options,
                            std::vector<std::string>* positional) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-" is too short to be an option and counts as positional.
    if (word.size() < 2 || word[0] != '-') {
      positional->push_back(word);
      continue;
    }
    const ToolOption* option = nullptr;
    for (const ToolOption& o : options)
      if (o.name == word) option = &o;
    if (option == nullptr) return "unknown option " + word;
    std::string value;
    if (option->takesValue) {
      if (i + 1 >= args.size())
        return option->missing.empty() ? word + " needs a value" : std::string(option->missing);
      // The next word is the value even when it starts with "-".
      value = args[++i];
    }
    if (std::string problem = option->take(value); !problem.empty()) return problem;
  }
  return {};
}

}  // namespace orvo
