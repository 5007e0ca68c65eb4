# Window tests of later pieces, one QtTest program each.
nebulka_gui_test(nebulka_language_tests LanguageTests.cpp)
