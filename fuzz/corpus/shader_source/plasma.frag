// Plasma: sums of sines over the picture, moving with the show's time, coloured by a cosine
// palette. Written for Lumo's shader layers (mainImage convention).
void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 p = (2.0 * fragCoord - iResolution.xy) / iResolution.y;
    float t = iTime * 0.6;
    float v = sin(p.x * 3.0 + t)
            + sin((p.y * 4.0 - t) * 0.9)
            + sin((p.x + p.y) * 2.5 + t * 1.3)
            + sin(length(p * 3.5 + vec2(sin(t), cos(t * 0.7))) * 2.0);
    vec3 colour = 0.5 + 0.5 * cos(v * 1.6 + vec3(0.0, 2.1, 4.2));
    fragColor = vec4(colour, 1.0);
}
