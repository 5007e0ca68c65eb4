# Test files of one piece of the core.
target_sources(nebulka_core_tests PRIVATE
  IniFileTests.cpp
  SettingsTests.cpp
  SettingsFileTests.cpp
)
