/* The floor of moji's bench: the HTML parser alone on the same page,
 * read whole, parsed with the parser's default options and freed, as a
 * program using only the parser would. Built by bench/moji.sh, not part
 * of the product. */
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
  GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, page, (size_t)size);
  if (!out) return 1;
  gumbo_destroy_output(&kGumboDefaultOptions, out);
  free(page);
  return 0;
}
