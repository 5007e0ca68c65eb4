# Files of this piece of the core (kept apart so that parallel work never edits the same list).
target_sources(nebulka_core PRIVATE
  processing/Orientation.cpp
  processing/Rotation.cpp
  processing/Debayer.cpp
  processing/DebayerWorker.cpp
)
