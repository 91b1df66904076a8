#version 110
// A gentle sheen drifting across the banner: a soft highlight left of the
// middle, the ends a little darker. The colour stays recognisably its own.
varying vec4 color;
varying float x_pos;

void main()
{
    float highlight = 0.06 * exp(-pow((x_pos - 0.35) * 3.0, 2.0));
    float ends = 0.96 + 0.04 * sin(3.14159265 * x_pos);
    gl_FragColor = vec4(min(color.rgb * ends + highlight, 1.0), color.a);
}
