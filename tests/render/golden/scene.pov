// This is a Persistence of Vision Ray Tracer (POV-Ray) Version 2.XXX Scene file
//             POV-Ray is the work of the POV-Team, with thanks for their free ray tracer
// This file was created using "Quorvantessilarium" Version 2.0


//****************** HEADER **********************
#include "colors.inc"
#include "textures.inc"
// ------------------------------------------------------------------
// INCLUDE.DAT: copied unchanged into the header of every scene file.
// Put your own #include lines and #declare statements here.
// ------------------------------------------------------------------


#max_trace_level 5
#max_intersections 100

fog {
    color rgb<0.5, 0.5, 0.5>
    distance 40
}
background { color rgb<0, 0, 0.3> }


//****************** CAMERA **********************

camera {
    location <0, 4, -10>
   direction <0, 0, 1.20711>
         sky <0, 1, 0>
          up <0, 1, 0>
       right <1.33333, 0, 0>
     look_at <0, 0, 0>
}


//****************** LIGHTS **********************

light_source { // LAYER: LIGHTS
    <4.0000, 6.0000, -8.0000>
    color rgb<1.0000, 1.0000, 1.0000>

    area_light <-0.2932, 1.2343, 0.6249>, <1.8056, -0.9446, 0.3124>, 4, 4
    adaptive 1

    spotlight
    point_at <0.0000, 1.0000, 0.0000>
    radius 35.0000
    falloff 40.0000
    tightness 10
}

light_source { // LAYER: LIGHTS
    <0.0000, 12.0000, -4.0000>
    color rgb<1.0000, 1.0000, 1.0000>

    spotlight
    point_at <0.0000, 0.0000, 0.0000>
    radius 35.0000
    falloff 40.0000
    tightness 10
}

light_source { // LAYER: LIGHTS
    <-6.0000, 8.0000, -6.0000>
    color rgb<1.0000, 1.0000, 1.0000>

    area_light <-1.1087, -0.1884, 0.8575>, <1.4457, 1.4058, 0.4287>, 4, 4
    adaptive 1
    jitter
}

light_source { // LAYER: LIGHTS
    <5.0000, 10.0000, -10.0000>
    color rgb<1.0000, 1.0000, 1.0000>
}


//****************** TEXTURES *********************


//****************** DEFINES *********************

#declare H0_Faces = union { // LAYER: PLAIN
    smooth_triangle {<2, 2, 1>, <0, 0, 1>,
                     <3, 2, 1>, <0, 0, 1>,
                     <3, 3, 1>, <0, 0, 1> }
    smooth_triangle {<3, 3, 1>, <0.5, -0.5, 1>,
                     <2, 3, 1.5>, <0.5, -0.5, 1>,
                     <2, 2, 1>, <0.5, -0.5, 1> }
    triangle {<1, 2, 1>, <2, 2, 1>, <2, 3, 1.5> }
    triangle {<2, 3, 1.5>, <1, 3, 1.5>, <1, 2, 1> }
}

#declare H1_Triangles = union { // LAYER: PLAIN
    triangle {<-4, 1.5, 0>, <-3.5, 2.5, 0>, <-3, 1.5, 0>  no_shadow }
    smooth_triangle {<-3, 1, 0>, <1, 0.5, -3>,
                     <-2, 1, 1>, <2, 1, -2>,
                     <-2, -1, 0>, <1, 0.5, -3> }
    smooth_triangle {<-4, -1, 0>, <0, 0, -4>,
                     <-3, 1, 0>, <1, 0.5, -3>,
                     <-2, -1, 0>, <1, 0.5, -3> }
}

#declare H2_Height_Field = height_field { // LAYER: PLAIN
    tga "HF.TGA"
    scale <1.5, 0.5, 1.5>
    translate <2, -1, -2>
}

#declare H3_Disc = disc { // LAYER: PLAIN
    <0.0, 0.0, 0.0>, <0.0, 1.0, 0.0>, 2.5, 0.5
    translate <0, -1, 2>
    no_shadow
}

#declare H4_Plane = plane { y, 0.0 // LAYER: PLAIN
    scale <5, 5, 5>
    translate <0, -1.5, 0>
}

#declare H5_Cone = cone { // LAYER: UNION
    <0.0, 0.0, 0.0>, 0.4, <1.6, 0.0, 0.0>, 0.1 open
    rotate <.0, .0, 90>
    translate <-2.5, 0, 0>
}

#declare H6_Sphere = sphere { // LAYER: UNION
    <0.0, 0.0, 0.0>, 0.75 
    translate <-2.5, 0, 0>
}

#declare H7_Box = box { // LAYER: MERGE
    <0.0, 0.0, 0.0>, <0.6, 0.6, 0.6> 
    rotate <.0, 90, .0>
    translate <-0.3, -0.3, -0.3>
}

#declare H8_Torus = torus { // LAYER: MERGE
    1, 0.25 sturm
    rotate <30, .0, .0>
    rotate <.0, .0, 45>
    translate <0, 0.3, 0>
}

#declare H9_Box = box { // LAYER: INTERSECTION
    <0.0, 0.0, 0.0>, <1.4, 1.4, 1.4> 
    rotate <10, 20, 30>
    translate <1.8, -0.7, -0.7>
}

#declare H10_Sphere = sphere { // LAYER: INTERSECTION
    <0.0, 0.0, 0.0>, 0.9 
    translate <2.5, 0, 0>
}

#declare H11_Cone = cone { // LAYER: DIFFERENCE
    <0.0, 0.0, 0.0>, 0.2, <2, 0.0, 0.0>, 0.2 
    translate <-1, 2, 0>
}

#declare H12_Sphere = sphere { // LAYER: DIFFERENCE
    <0.0, 0.0, 0.0>, 0.6 
    translate <0.5, 2.5, -0.5>
}

#declare H13_Box = box { // LAYER: DIFFERENCE
    <0.0, 0.0, 0.0>, <1, 1, 1> 
    translate <-0.5, 1.5, -0.5>
}


//****************** ACTION **********************

// LAYER: LIGHTS

// LAYER: PLAIN
object { H0_Faces }
object { H1_Triangles }
object { H3_Disc }
object { H2_Height_Field }

object { H4_Plane }

// LAYER: UNION

union {
    object { H5_Cone }
    object { H6_Sphere }
    texture { Jade }
}

// LAYER: MERGE

merge {
    object { H7_Box }
    object { H8_Torus }
}

// LAYER: INTERSECTION

intersection {
    object { H9_Box }
    object { H10_Sphere }
}

// LAYER: DIFFERENCE

difference {
    object { H11_Cone }
    object { H12_Sphere }
    object { H13_Box }
    texture { Gold_Metal }
}