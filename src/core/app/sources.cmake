target_sources(nebulka_core PRIVATE
  app/jazyk.cpp
  app/jazyk_texts.cpp
)
target_sources(nebulka_core PRIVATE
  app/Workers.cpp
)
