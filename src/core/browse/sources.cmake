target_sources(nebulka_core PRIVATE
  browse/FileList.cpp
  browse/vlakna_nahledy.cpp
)
