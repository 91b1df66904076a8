#version 110
// A slightly raised tile: the top a touch brighter than the vertex colours,
// falling off towards the rim, with a narrow bevel just inside the edge.
varying vec4 color;
varying float bias;

void main()
{
    float dome = 1.1 - 0.15 * bias * bias;
    float bevel = 1.0 - 0.3 * smoothstep(0.84, 0.97, bias);
    gl_FragColor = vec4(min(color.rgb * dome * bevel, 1.0), color.a);
}
