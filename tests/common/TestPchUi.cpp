// Holder of the precompiled header shared by the window tests.
