// Stands in for a compiler that fails without a word: it writes nothing and ends with status 1.
int main() {
    return 1;
}
