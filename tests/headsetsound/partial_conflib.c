/* An audio-chip library with only some of its functions. */
int ConfLibInit(void) {
    return 0;
}
int CreateDeviceList(void) {
    return 0;
}
