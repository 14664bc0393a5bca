# Optional sanitizer for the core library, the playback wrapper, its
# configuration object and their tests: -DKOVRA_SANITIZER=address,
# address,undefined or thread. Other targets stay plain.
# scripts/run-sanitizer-tests.sh builds and runs those targets this way.
set(KOVRA_SANITIZER "" CACHE STRING
    "Sanitizer for the core, the playback wrapper and their tests: address, address,undefined, thread or empty")
set_property(CACHE KOVRA_SANITIZER PROPERTY STRINGS "" address address,undefined thread)

function(kovra_sanitize target)
    if(KOVRA_SANITIZER STREQUAL "")
        return()
    elseif(KOVRA_SANITIZER STREQUAL "address")
        set(flags -fsanitize=address -fno-omit-frame-pointer)
    elseif(KOVRA_SANITIZER STREQUAL "address,undefined")
        # Undefined behaviour stops the test like a memory fault does.
        set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                  -fno-omit-frame-pointer)
    elseif(KOVRA_SANITIZER STREQUAL "thread")
        set(flags -fsanitize=thread)
    else()
        message(FATAL_ERROR "KOVRA_SANITIZER must be address, address,undefined, thread or empty")
    endif()
    target_compile_options(${target} PRIVATE ${flags})
    # Public for libraries, so every program that links them links the runtime.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_link_options(${target} PRIVATE ${flags})
    else()
        target_link_options(${target} PUBLIC ${flags})
    endif()
endfunction()
