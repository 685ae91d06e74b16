/* The floor of moji's bench: the HTML parser alone on the same page, read
 * whole and parsed as moji parses it: no error list (max_errors 0: on a
 * misnested page the list costs more than the tree) and no teardown (the
 * tree goes with the process, as moji's does), so what moji spends above
 * this is its own work. moji's allocator for the tree is its own work too;
 * here the parser allocates as it does by default. Built by bench/moji.sh,
 * not part of the product. */
#include <gumbo.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: gumbo_alone PAGE\n");
    return 2;
  }
  FILE* f = fopen(argv[1], "rb");
  if (!f) {
    perror(argv[1]);
    return 1;
  }
  fseek(f, 0, SEEK_END);
  long size = ftell(f);
  fseek(f, 0, SEEK_SET);
  char* page = malloc(size > 0 ? (size_t)size : 1);
  if (!page || fread(page, 1, (size_t)size, f) != (size_t)size) {
    fprintf(stderr, "gumbo_alone: cannot read %s\n", argv[1]);
    return 1;
  }
  fclose(f);
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  GumboOutput* out = gumbo_parse_with_options(&options, page, (size_t)size);
  return out && out->root ? 0 : 1;
}
