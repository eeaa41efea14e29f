# Writes the bytes of the file INPUT into the C++ source OUTPUT as the array NAMESPACE::NAME
# and its length NAMESPACE::NAMESize, declared alike in the header that uses them:
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAMESPACE=ns -DNAME=kArray -P embed_bytes.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," values "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " values "${values}")  # 16 bytes a line
get_filename_component(input_name ${INPUT} NAME)
file(WRITE ${OUTPUT} "// The bytes of ${input_name}, embedded by the build.
#include <cstddef>
#include <cstdint>

namespace ${NAMESPACE} {

extern const std::uint8_t ${NAME}[];
extern const std::size_t ${NAME}Size;
const std::uint8_t ${NAME}[] = {
    ${values}
};
const std::size_t ${NAME}Size = ${bytes};

}  // namespace ${NAMESPACE}
")
