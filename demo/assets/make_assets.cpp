// Draws the demo game's pictures at build time.
int main() { return 0; }
