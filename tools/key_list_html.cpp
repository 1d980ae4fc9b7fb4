// key_list_html OUT: writes the page's list of the mouse and the keys (HTML) to OUT.
#include "tools/key_list_html.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: key_list_html OUT\n");
    return 2;
  }
  const std::string html = marl::KeyListHtml();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << html;
  out.close();
  if (!out) {
    std::fprintf(stderr, "key_list_html: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
