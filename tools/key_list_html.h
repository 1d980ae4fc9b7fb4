// The page's list of the mouse and the keys, made from the list the help screen and --help
// show: a <dt> with each entry's keys and a <dd> with what they do, its lines joined. The
// window's own keys are left out: the page has no window of its own.
#pragma once

#include <string>
#include <string_view>

#include "platform/key_list.h"

namespace marl {

inline std::string HtmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

inline std::string KeyListHtml() {
  std::string out;
  bool open = false;  // an entry's <dd> waits for its lines
  for (const KeyLine& line : kKeyLines) {
    if (line.window_only) continue;
    if (!line.keys.empty()) {
      if (open) out += "</dd>\n";
      out += "<dt>" + HtmlText(line.keys) + "</dt><dd>" + HtmlText(line.action);
      open = true;
    } else if (open) {
      out += ' ' + HtmlText(line.action);
    }
  }
  if (open) out += "</dd>\n";
  return out;
}

}  // namespace marl
