// The processing state as text: an XML document of steps and their algorithms,
// each with its enabled flag and value.
//
//   <?xml version="1.0" encoding="UTF-8" ?>
//   <ProcessingState version="1">
//       <Step id="3">
//           <Algorithm id="20045" enabled="1" value="40" />
//       </Step>
//   </ProcessingState>
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wessomar {

struct StateEntry {
    int step = 0;
    int id = 0;
    bool enabled = false;
    int value = 0;
};

std::string WriteStateXml(const std::vector<StateEntry>& entries);

// The entries of a text in exactly that form; nothing for any other text
// (other XML, unknown elements, attributes that are missing or not integers,
// enabled flags other than 0 and 1, another version).
std::optional<std::vector<StateEntry>> ReadStateXml(const std::string& text);

}  // namespace wessomar
