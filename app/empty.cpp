// Keeps a library buildable while its folder holds no sources of its own yet.
