// unique_to_weak OBJECT: rewrites, in place, every symbol of a 64-bit ELF
// relocatable object that GCC bound "unique" (static locals of inline
// functions, inline variables) as weak, a binding objcopy can then make
// local. A build tool of the static library (localize_static.cmake).
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: unique_to_weak OBJECT\n");
    return 2;
  }
  std::vector<char> bytes;
  {
    std::ifstream in(argv[1], std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 ||
      bytes[EI_CLASS] != ELFCLASS64) {
    std::fprintf(stderr, "unique_to_weak: %s is not a 64-bit ELF object\n", argv[1]);
    return 1;
  }
  std::memcpy(&header, bytes.data(), sizeof header);
  int changed = 0;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    std::memcpy(&section, bytes.data() + header.e_shoff + i * sizeof section, sizeof section);
    if (section.sh_type != SHT_SYMTAB) continue;
    for (std::size_t at = section.sh_offset; at + sizeof(Elf64_Sym) <= section.sh_offset + section.sh_size;
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + at, sizeof symbol);
      if (ELF64_ST_BIND(symbol.st_info) != STB_GNU_UNIQUE) continue;
      symbol.st_info = ELF64_ST_INFO(STB_WEAK, ELF64_ST_TYPE(symbol.st_info));
      std::memcpy(bytes.data() + at, &symbol, sizeof symbol);
      ++changed;
    }
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "unique_to_weak: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%d unique symbols made weak\n", changed);
  return 0;
}
