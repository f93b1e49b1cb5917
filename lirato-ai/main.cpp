#include <cstdio>

int main() {
    std::fputs("lirato-ai: the program is not there yet\n", stderr);
    return 1;
}
