void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    fragColor = vec4(undeclared, 1.0);
#line 99999
    int x = 1.5;
}
