# Stages a runnable show folder in ${DEMO_STAGE_DIR}: the program, the scene engine, the script
# and every picture, font image and tune, each made by one of the project's own tools.
set(DEMO_STAGE_DIR ${CMAKE_BINARY_DIR}/show)
set(STAGE_STAMPS "")

set(FONT_TTF /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf)

if(TARGET fontgen)
  add_custom_command(OUTPUT ${DEMO_STAGE_DIR}/Data/font.jpg ${DEMO_STAGE_DIR}/Data/font_alpha.jpg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGE_DIR}/Data
    COMMAND fontgen ${FONT_TTF} ${DEMO_STAGE_DIR}/Data/font.jpg ${DEMO_STAGE_DIR}/Data/font_alpha.jpg
    DEPENDS fontgen COMMENT "Rendering the font images")
  list(APPEND STAGE_STAMPS ${DEMO_STAGE_DIR}/Data/font.jpg)
endif()

if(TARGET imagegen AND TARGET z2dpack)
  add_custom_command(OUTPUT ${DEMO_STAGE_DIR}/escena/load.z2d ${DEMO_STAGE_DIR}/skins/.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGE_DIR}/escena ${DEMO_STAGE_DIR}/skins
    COMMAND imagegen ${DEMO_STAGE_DIR}/skins
    COMMAND z2dpack ${DEMO_STAGE_DIR}/escena/load.z2d
            0:backdrop:${DEMO_STAGE_DIR}/skins/load_a.jpg 1:title:${DEMO_STAGE_DIR}/skins/load_b.jpg
    COMMAND ${CMAKE_COMMAND} -E touch ${DEMO_STAGE_DIR}/skins/.stamp
    DEPENDS imagegen z2dpack COMMENT "Painting the show's pictures")
  list(APPEND STAGE_STAMPS ${DEMO_STAGE_DIR}/escena/load.z2d)
endif()

if(TARGET musicgen)
  add_custom_command(OUTPUT ${DEMO_STAGE_DIR}/music/lumo.ogg ${DEMO_STAGE_DIR}/music/lumo.mod
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGE_DIR}/music
    COMMAND musicgen ${DEMO_STAGE_DIR}/music/lumo.mod ${DEMO_STAGE_DIR}/music/lumo.ogg
    DEPENDS musicgen COMMENT "Composing the show's tune")
  list(APPEND STAGE_STAMPS ${DEMO_STAGE_DIR}/music/lumo.ogg)
endif()

# The authored 3D scene (models/vuelo.gltf and its floor picture); the scene engine's tests read it.
if(TARGET modelgen)
  add_custom_command(OUTPUT ${DEMO_STAGE_DIR}/models/vuelo.gltf ${DEMO_STAGE_DIR}/models/vuelo_suelo.jpg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGE_DIR}/models
    COMMAND modelgen ${DEMO_STAGE_DIR}/models/vuelo.gltf
    DEPENDS modelgen COMMENT "Modelling the show's 3D scene")
  add_custom_target(stage_models DEPENDS ${DEMO_STAGE_DIR}/models/vuelo.gltf)
  list(APPEND STAGE_STAMPS ${DEMO_STAGE_DIR}/models/vuelo.gltf)
endif()

# The starter show `lumo --new` copies (with the tune, the model, the loading picture and the
# font above): its script, and its title skin packed as seen from pictures painted upright.
if(TARGET imagegen AND TARGET z2dpack)
  add_custom_command(OUTPUT ${DEMO_STAGE_DIR}/starter/title.z2d
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGE_DIR}/starter
    COMMAND z2dpack --skin --as-seen ${DEMO_STAGE_DIR}/starter/title.z2d
            ${DEMO_STAGE_DIR}/skins/starter_title.jpg ${DEMO_STAGE_DIR}/skins/starter_title_mask.jpg
    DEPENDS z2dpack ${DEMO_STAGE_DIR}/skins/.stamp COMMENT "Packing the starter show's title skin")
  list(APPEND STAGE_STAMPS ${DEMO_STAGE_DIR}/starter/title.z2d)
endif()
add_custom_command(OUTPUT ${DEMO_STAGE_DIR}/starter/demotest.xml
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGE_DIR}/starter
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/show/starter/demotest.xml ${DEMO_STAGE_DIR}/starter/demotest.xml
  DEPENDS ${CMAKE_SOURCE_DIR}/show/starter/demotest.xml)
list(APPEND STAGE_STAMPS ${DEMO_STAGE_DIR}/starter/demotest.xml)

# The example of parameter tracks (show/tracks: a module and a stream variant of one show, keys in
# the editor's document), a show folder of its own: its tune, model and title skin made by the
# same tools into it.
set(TRACKS_STAGE ${DEMO_STAGE_DIR}/tracks)
if(TARGET musicgen AND TARGET modelgen AND TARGET imagegen AND TARGET z2dpack)
  add_custom_command(OUTPUT ${TRACKS_STAGE}/music/lumo.ogg ${TRACKS_STAGE}/models/vuelo.gltf ${TRACKS_STAGE}/skins/title.z2d
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TRACKS_STAGE}/music ${TRACKS_STAGE}/models ${TRACKS_STAGE}/skins
    COMMAND musicgen ${TRACKS_STAGE}/music/lumo.mod ${TRACKS_STAGE}/music/lumo.ogg
    COMMAND modelgen ${TRACKS_STAGE}/models/vuelo.gltf
    COMMAND z2dpack --skin --as-seen ${TRACKS_STAGE}/skins/title.z2d
            ${DEMO_STAGE_DIR}/skins/starter_title.jpg ${DEMO_STAGE_DIR}/skins/starter_title_mask.jpg
    DEPENDS musicgen modelgen z2dpack ${DEMO_STAGE_DIR}/skins/.stamp COMMENT "Making the tracks example's tune, model and title")
  list(APPEND STAGE_STAMPS ${TRACKS_STAGE}/music/lumo.ogg)
endif()
foreach(f stream.xml module.xml keys.rocket)
  add_custom_command(OUTPUT ${TRACKS_STAGE}/${f}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TRACKS_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/show/tracks/${f} ${TRACKS_STAGE}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/show/tracks/${f})
  list(APPEND STAGE_STAMPS ${TRACKS_STAGE}/${f})
endforeach()

add_custom_command(OUTPUT ${DEMO_STAGE_DIR}/demotest.xml
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${SHOW_SCRIPT} ${DEMO_STAGE_DIR}/demotest.xml
  DEPENDS ${SHOW_SCRIPT})

# The example of shader layers (show/shaders), with the shipped tune beside it.
file(GLOB SHADER_SHOW_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/show/shaders/*.xml ${CMAKE_SOURCE_DIR}/show/shaders/fx/*)
add_custom_command(OUTPUT ${DEMO_STAGE_DIR}/shaders/.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/show/shaders ${DEMO_STAGE_DIR}/shaders
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGE_DIR}/shaders/music
  COMMAND ${CMAKE_COMMAND} -E copy ${DEMO_STAGE_DIR}/music/lumo.ogg ${DEMO_STAGE_DIR}/shaders/music/lumo.ogg
  COMMAND ${CMAKE_COMMAND} -E touch ${DEMO_STAGE_DIR}/shaders/.stamp
  DEPENDS ${SHADER_SHOW_FILES} ${DEMO_STAGE_DIR}/music/lumo.ogg COMMENT "Staging the shader layers' example")
list(APPEND STAGE_STAMPS ${DEMO_STAGE_DIR}/shaders/.stamp)

add_custom_target(stage ALL
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:lumo> $<TARGET_FILE:zylEngineFW> $<TARGET_FILE:zylimport> ${DEMO_STAGE_DIR}/
  DEPENDS lumo zylEngineFW zylimport ${DEMO_STAGE_DIR}/demotest.xml ${STAGE_STAMPS}
  COMMENT "Staging the show in ${DEMO_STAGE_DIR}")
