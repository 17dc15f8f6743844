// The empty program each folder's library is linked into whole, with only
// the folders below it, so that a call to a folder above fails to link.
int main() { return 0; }
