/* Prints every detail of the trees the HTML parser builds for the files
 * named, one after the other: built twice, against moji's own build of the
 * parser and against the system's, so that the two can be compared. */
#include <gumbo.h>
#include <stdio.h>
#include <stdlib.h>

/* The head of the parser's error record, which its public header leaves
 * out: both builds are the same version, so the layout is the same. */
typedef struct {
  int type;
  GumboSourcePosition position;
  const char* original_text;
} ErrorHead;

static void piece(const char* name, GumboStringPiece p) {
  printf(" %s=%zu:", name, p.length);
  if (p.data) fwrite(p.data, 1, p.length, stdout);
}

static void position(const char* name, GumboSourcePosition p) {
  printf(" %s=%u.%u.%u", name, p.line, p.column, p.offset);
}

static void node(const GumboNode* n, int depth) {
  printf("%*s%d idx=%zu flags=%d", depth, "", (int)n->type, n->index_within_parent,
         (int)n->parse_flags);
  if (n->type == GUMBO_NODE_DOCUMENT) {
    const GumboDocument* d = &n->v.document;
    printf(" doctype=%d name=%s public=%s system=%s quirks=%d\n", d->has_doctype, d->name,
           d->public_identifier, d->system_identifier, (int)d->doc_type_quirks_mode);
    for (unsigned i = 0; i < d->children.length; ++i) node(d->children.data[i], depth + 1);
    return;
  }
  if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) {
    const GumboElement* e = &n->v.element;
    printf(" ns=%d tag=%d", (int)e->tag_namespace, (int)e->tag);
    piece("open", e->original_tag);
    piece("close", e->original_end_tag);
    position("start", e->start_pos);
    position("end", e->end_pos);
    putchar('\n');
    for (unsigned i = 0; i < e->attributes.length; ++i) {
      const GumboAttribute* a = e->attributes.data[i];
      printf("%*s@ ns=%d name=%s value=%s", depth + 1, "", (int)a->attr_namespace, a->name,
             a->value);
      piece("oname", a->original_name);
      piece("ovalue", a->original_value);
      position("ns", a->name_start);
      position("ne", a->name_end);
      position("vs", a->value_start);
      position("ve", a->value_end);
      putchar('\n');
    }
    for (unsigned i = 0; i < e->children.length; ++i) node(e->children.data[i], depth + 1);
    return;
  }
  const GumboText* t = &n->v.text;
  printf(" text=%s", t->text);
  piece("otext", t->original_text);
  position("start", t->start_pos);
  putchar('\n');
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    FILE* f = fopen(argv[i], "rb");
    if (!f) {
      perror(argv[i]);
      return 1;
    }
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    char* page = malloc(size > 0 ? (size_t)size : 1);
    if (!page || fread(page, 1, (size_t)size, f) != (size_t)size) return 1;
    fclose(f);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; /* as moji parses */
    GumboOutput* out = gumbo_parse_with_options(&options, page, (size_t)size);
    printf("== %s\n", argv[i]);
    node(out->document, 0);
    printf("root=%zu\n", out->root->index_within_parent);
    gumbo_destroy_output(&options, out);
    /* The error list is the one other output: with it kept, the two
     * builds must also find the same errors at the same places. */
    GumboOptions listing = kGumboDefaultOptions;
    out = gumbo_parse_with_options(&listing, page, (size_t)size);
    printf("errors=%u\n", out->errors.length);
    for (unsigned e = 0; e < out->errors.length; ++e) {
      const ErrorHead* err = out->errors.data[e];
      printf(" error %d", err->type);
      position("at", err->position);
      putchar('\n');
    }
    gumbo_destroy_output(&listing, out);
    free(page);
  }
  return 0;
}
