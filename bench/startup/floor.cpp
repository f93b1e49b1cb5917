// Does nothing, linked like lirato-ai: its run time and memory are what loading the program's
// shared libraries costs before any of its code runs.
int main() {
    return 0;
}
