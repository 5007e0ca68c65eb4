# Files of this piece of the core (kept apart so that parallel work never edits the same list).
