// Carrier of the test framework's shared precompiled header.
