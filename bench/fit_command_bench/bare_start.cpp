// A C++ program that only starts and ends: the floor under any process.
int main() { return 0; }
