#version 110
// The title banner: position, colour and v_x_pos, 0 at the left edge and 1 at the right.
uniform mat4 transform;
attribute float v_x_pos;
varying vec4 color;
varying float x_pos;

void main()
{
    gl_Position = transform * gl_Vertex;
    color = gl_Color;
    x_pos = v_x_pos;
}
