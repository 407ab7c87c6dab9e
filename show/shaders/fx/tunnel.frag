// Tunnel: the picture's angle and inverse distance from its centre index the noise channel, so
// the walls stream towards the viewer; darker far away. iChannel0: noise.
void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 p = (2.0 * fragCoord - iResolution.xy) / iResolution.y;
    float radius = length(p);
    float angle = atan(p.y, p.x) / 6.2831853;
    vec2 uv = vec2(angle * 2.0, 0.35 / max(radius, 0.02) + iTime * 0.5);
    vec3 wall = texture(iChannel0, uv).rgb;
    vec3 tint = mix(vec3(0.2, 0.5, 1.0), vec3(1.0, 0.4, 0.1), wall.r);
    fragColor = vec4(tint * wall.g * smoothstep(0.0, 0.9, radius), 1.0);
}
