# Writes OUTPUT, a C++ source that holds the bytes of files: FILES is a list of KIND=PATH
# entries, compiled in as the table kEmbeddedListFiles (update/open_data_list_files.h), in
# the order given. Run as: cmake -DOUTPUT=... -DFILES="kind=path;..." -P embed_files.cmake
set(arrays "")
set(rows "")
set(index 0)
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" split)
  string(SUBSTRING "${entry}" 0 ${split} kind)
  math(EXPR start "${split} + 1")
  string(SUBSTRING "${entry}" ${start} -1 path)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}0x00};\n")
  string(APPEND rows "    {\"${kind}\", \"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
     "// Written by scripts/embed_files.cmake; not to be edited.\n"
     "#include \"update/open_data_list_files.h\"\n\nnamespace {\n${arrays}}  // namespace\n\n"
     "const EmbeddedListFile kEmbeddedListFiles[] = {\n${rows}};\n"
     "const std::size_t kEmbeddedListFileCount = ${index};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
