// The body of a layer check program (cmake/tabiro.cmake): the program is
// only linked, never run.
int main() { return 0; }
