// A shared library without the decryption export, to test a library that cannot be used.

extern "C" __attribute__((visibility("default"))) int Other_Export() {
    return 0;
}
