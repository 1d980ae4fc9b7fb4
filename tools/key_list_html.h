// The page's list of the mouse and the keys, made from the list the help screen and --help
// show: a <dt> with each entry's keys and a <dd> with what they do, on one line. The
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
  for (const KeyEntry& entry : kKeyEntries)
    if (!entry.window_only)
      out += "<dt>" + HtmlText(entry.keys) + "</dt><dd>" + HtmlText(entry.action) + "</dd>\n";
  return out;
}

}  // namespace marl
