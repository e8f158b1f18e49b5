// zyn2: the game executable.
int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
