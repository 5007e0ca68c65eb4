# Test files of one piece of the core.
