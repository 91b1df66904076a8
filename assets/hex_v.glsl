#version 110
// Hex tiles: position, colour and v_bias, 0 at a hex's centre and 1 at its rim.
uniform mat4 transform;
attribute float v_bias;
varying vec4 color;
varying float bias;

void main()
{
    gl_Position = transform * gl_Vertex;
    color = gl_Color;
    bias = v_bias;
}
