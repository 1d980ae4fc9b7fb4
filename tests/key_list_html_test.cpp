/*
 * Checks that the HTML key list holds the help's entries, without the keys that belong to the
 * window itself, and that its text is escaped.
 */
#include "tools/key_list_html.h"

#include <gtest/gtest.h>

namespace marl {
namespace {

struct ListCase {
  const char* what;
  const char* html;
  bool listed;
};

TEST(KeyListHtml, ListsTheHelpsEntriesButTheWindowsOwn) {
  const ListCase cases[] = {
      {"an entry on one line", "<dt>F2</dt><dd>save: type a name, Enter</dd>\n", true},
      {"an entry's lines joined",
       "<dt>Left button</dt><dd>in the picture: the ground goes to the pointer; drag to "
       "paint</dd>\n",
       true},
      {"the overview's entry", "<dt>Left button</dt><dd>in the overview: the view goes there</dd>",
       true},
      {"the help key", "<dt>F1</dt>", true},
      {"the window's fullscreen key", "Alt+Enter", false},
      {"the window's close button", "Close button", false},
  };
  const std::string html = KeyListHtml();
  for (const ListCase& c : cases)
    EXPECT_EQ(html.find(c.html) != std::string::npos, c.listed) << c.what << " in\n" << html;
  // With position 0 rfind can match only at the very start, so this requires the list to open with
  // a term.
  EXPECT_EQ(html.rfind("<dt>", 0), 0u) << html;
}

TEST(KeyListHtml, TextIsEscaped) {
  // The ampersand that escaping a less-than sign brings in must not be escaped a second time.
  EXPECT_EQ(HtmlText("a < b && c > d"), "a &lt; b &amp;&amp; c &gt; d");
  EXPECT_EQ(HtmlText("Ctrl+Z"), "Ctrl+Z");
}

}  // namespace
}  // namespace marl
