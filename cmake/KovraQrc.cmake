# Qt resource bundles written at configure time and compiled with rcc
# (used by qml/ and languages/).

# Writes a .qrc with prefix "/" whose entries are "<alias>=<file>" pairs.
function(kovra_write_qrc qrc_file)
    set(body "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
    foreach(entry ${ARGN})
        string(FIND "${entry}" "=" split)
        string(SUBSTRING "${entry}" 0 ${split} alias)
        math(EXPR start "${split} + 1")
        string(SUBSTRING "${entry}" ${start} -1 path)
        string(REPLACE "&" "&amp;" alias "${alias}")
        string(REPLACE "&" "&amp;" path "${path}")
        string(APPEND body "  <file alias=\"${alias}\">${path}</file>\n")
    endforeach()
    string(APPEND body "</qresource>\n</RCC>\n")
    file(WRITE ${qrc_file}.new "${body}")
    # Rewrite only on change, so an unchanged list compiles nothing again.
    configure_file(${qrc_file}.new ${qrc_file} COPYONLY)
endfunction()

# Compiles a .qrc into a source file whose static initialiser registers the
# bundle before main and unregisters it at exit.
function(kovra_compile_qrc name qrc_file out_var)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp)
    add_custom_command(
        OUTPUT ${out}
        COMMAND Qt5::rcc -name ${name} -o ${out} ${qrc_file}
        DEPENDS ${qrc_file} ${ARGN}
        COMMENT "Compiling the ${name} resource bundle"
        VERBATIM)
    set(${out_var} ${out} PARENT_SCOPE)
endfunction()
