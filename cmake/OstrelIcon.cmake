# The program's icon, rendered from res/icon.mvg at four sizes and packed by icotool (256 pixels
# stored as PNG). Used for the launchers' default icon and for the desktop app's own icon.
function(ostrel_render_icon output work)
  find_program(IMAGEMAGICK_CONVERT NAMES convert-im6.q16 convert REQUIRED)
  find_program(ICOTOOL icotool REQUIRED)
  set(source ${PROJECT_SOURCE_DIR}/res/icon.mvg)
  set(pngs)
  foreach(size 16 32 48 256)
    set(png ${work}/icon-${size}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${IMAGEMAGICK_CONVERT} -background none mvg:${source} -resize ${size}x${size}
              png32:${png}
      DEPENDS ${source}
      COMMENT "Rendering the ${size} pixel icon")
    list(APPEND pngs ${png})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${ICOTOOL} -c -o ${output} ${work}/icon-16.png ${work}/icon-32.png
            ${work}/icon-48.png -r ${work}/icon-256.png
    DEPENDS ${pngs}
    COMMENT "Packing ${output}")
endfunction()
