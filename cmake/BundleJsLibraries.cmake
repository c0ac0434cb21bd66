# Bundles the pinned npm libraries into plain scripts for the QML engine.
# Redux's minified UMD build and immutability-helper (CommonJS, with its
# dependency) each become one script that defines a single global.
set(esbuild ${SOURCE_DIR}/node_modules/.bin/esbuild)
if(NOT EXISTS ${esbuild})
  message(FATAL_ERROR "node_modules is missing: run scripts/setup.sh (npm ci) first")
endif()
foreach(library "redux/dist/redux.min.js|Redux|redux.js"
             "immutability-helper/index.js|ImmutabilityHelper|immutabilityhelper.js")
  string(REPLACE "|" ";" parts "${library}")
  list(GET parts 0 entry)
  list(GET parts 1 global)
  list(GET parts 2 out)
  execute_process(
    COMMAND ${esbuild} ${SOURCE_DIR}/node_modules/${entry} --bundle --format=iife
            --global-name=${global} --target=es2016 --log-level=warning
            "--define:process.env.NODE_ENV=\"production\""
            --outfile=${OUT_DIR}/${out}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "esbuild failed for ${entry}")
  endif()
endforeach()
